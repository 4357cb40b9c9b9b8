# The default menu pictures in resources/ are what tools/make_default_pictures.py
# makes: a change to one without the other fails here. Included from
# tests/CMakeLists.txt (native build only).
add_test(NAME resources.default_pictures
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make_default_pictures.py
                 ${PROJECT_SOURCE_DIR}/resources --check)
