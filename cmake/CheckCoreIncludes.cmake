# Fails when a file of the core library includes a header of a Qt module other
# than QtCore: the core must stay free of GUI, widget, media and network types.
file(GLOB_RECURSE sources "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
set(forbidden "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        if(line MATCHES "[<\"/](QtGui|QtWidgets|QtMultimedia|QtMultimediaWidgets|QtNetwork|QtQuick|QtQml|QtWebEngine[A-Za-z]*|QtWebSockets|QtOpenGL)[/>\"]"
           OR line MATCHES "[<\"](QColor|QImage|QPixmap|QTransform|QUndoStack|QWidget|QTcpSocket|QTcpServer|QNetworkAccessManager|QMediaPlayer|QPainter|QGuiApplication)[>\"]")
            string(APPEND forbidden "\n  ${source}: ${line}")
        endif()
    endforeach()
endforeach()
if(forbidden)
    message(FATAL_ERROR "The core library may include QtCore headers only:${forbidden}")
endif()
