import QtQuick

Rectangle {
    color: "#f4f1ea"
}
