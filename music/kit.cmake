# The sound kit: list(APPEND MOLVANE_MUSIC_SOURCES ...).
