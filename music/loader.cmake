# The module loader, timer service and VU meters: list(APPEND MOLVANE_MUSIC_SOURCES ...).
