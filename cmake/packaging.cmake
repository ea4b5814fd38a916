# `cpack -G DEB` in a configured build: a Debian package of what the install
# rules put under the prefix. dpkg-shlibdeps finds the libraries the programs
# link; the QML modules and Qt's platform plugins are loaded at run time, so
# they are named here.
set(CPACK_PACKAGE_NAME lumivore)
set(CPACK_PACKAGE_VENDOR "Lumivore")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A local, searchable record of the work your AI coding agents do")
set(CPACK_PACKAGE_DESCRIPTION
    "Lumivore finds the session logs of the AI coding agents on this machine, parses them as they grow and keeps \
one SQLite index of sessions, messages, tool calls, token usage and costs, with a compressed archive of every log \
line. It ships the desktop application lumivore and the command-line tool lumivore-cli.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY lumivore)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumivore developers <developers@lumivore.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
if(LUMIVORE_APP)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "curl, qt6-qpa-plugins, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-shapes, qml6-module-qtqml-workerscript, \
qml6-module-qtqml-models, qml6-module-qtquick-dialogs, qml6-module-qt-labs-qmlmodels, \
qml6-module-qt-labs-folderlistmodel")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-wayland")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "curl")
endif()
include(CPack)
