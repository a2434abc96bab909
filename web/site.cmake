# The program in a browser: a module that the page starts once per run (createVarnosk), and the
# static site around it, written to VARNOSK_SITE_DIR.
set(VARNOSK_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the static site is written")
target_link_options(varnosk PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createVarnosk
                    -sENVIRONMENT=web,node)
