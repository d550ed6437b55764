# The pure text and file helpers: ASCII text, the codecs, reading and writing files, the system's error
# texts, private directories. They need nothing of the toolkit beyond QtCore's strings, so that net/ and
# the fuzz targets link them without the windows, sound and dialogs of the rest of platform/.
set(LANGQUE_TEXT_FILES_SOURCES AsciiText.cpp TextCodec.cpp FileReader.cpp FileWriter.cpp SystemErrorText.cpp
  PrivateDirectory.cpp)
list(TRANSFORM LANGQUE_TEXT_FILES_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(text_files STATIC ${LANGQUE_TEXT_FILES_SOURCES})
target_include_directories(text_files PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(text_files PUBLIC Qt6::Core PRIVATE compiler_flags)
