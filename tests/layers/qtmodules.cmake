# Qt's root include folder comes with Qt Core, so a feature file could still name another
# module's header by its long form (<QtWebEngineWidgets/QWebEngineView>) and compile. This
# check closes that door: below the given folders, no file includes Qt WebEngine or Qt Network.
#   cmake -DFOLDERS="a;b" -P qtmodules.cmake
set(found "")
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE files "${folder}/*.h" "${folder}/*.cpp")
    foreach(f IN LISTS files)
        file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](QtWebEngine|QWebEngine|QtNetwork/|QNetwork)")
        foreach(line IN LISTS lines)
            string(APPEND found "${f}: ${line}\n")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "a feature reaches a module it may not use:\n${found}")
endif()
