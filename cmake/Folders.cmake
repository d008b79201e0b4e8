# The game's folders, lowest first: the one list both builds (CMakeLists.txt and the browser's
# web/CMakeLists.txt) and the IncludeGraph test read. Each folder is one library.
#
#   skyshell_folder(FOLDER [DEPENDS folder...] [PRIVATE folder...] [BUILT window|native|web] [TARGET name])
#
# A folder may include itself and whatever the folders it DEPENDS on may include. A PRIVATE
# dependency is for the folder's own sources (.cpp) alone: its headers may not include it, and the
# folders above do not inherit it. BUILT says which builds compile the folder: every build when
# absent; `window` where a window front end is built (the desktop's and the browser's);
# `native` in the desktop build only, `web` in the browser's only. TARGET names the library when it is not
# skyshell_<folder with / as _>.
macro(skyshell_folder folder)
  cmake_parse_arguments(SKYSHELL_FOLDER "" "BUILT;TARGET" "DEPENDS;PRIVATE" ${ARGN})
  list(APPEND SKYSHELL_FOLDERS ${folder})
  set(SKYSHELL_DEPENDS_${folder} ${SKYSHELL_FOLDER_DEPENDS})
  set(SKYSHELL_PRIVATE_${folder} ${SKYSHELL_FOLDER_PRIVATE})
  set(SKYSHELL_BUILT_${folder} ${SKYSHELL_FOLDER_BUILT})
  if(SKYSHELL_FOLDER_TARGET)
    set(SKYSHELL_TARGET_${folder} ${SKYSHELL_FOLDER_TARGET})
  else()
    string(REPLACE "/" "_" SKYSHELL_TARGET_${folder} "skyshell_${folder}")
  endif()
endmacro()

set(SKYSHELL_FOLDERS)

# The host layer, and the names every folder above shares (tags, scene names and indices, the
# platform's settings keys, the table of actions).
skyshell_folder(engine)
skyshell_folder(names DEPENDS engine)

# The game's behaviours.
skyshell_folder(gravity DEPENDS engine)
skyshell_folder(flight DEPENDS gravity names)
skyshell_folder(menu DEPENDS flight)
skyshell_folder(modes DEPENDS menu)
skyshell_folder(combat DEPENDS modes)
skyshell_folder(prototypes DEPENDS names)

# The pilot behind --autopilot (plays through the inputs only) and the scenes of both builds.
skyshell_folder(pilot DEPENDS combat)
skyshell_folder(scenes DEPENDS combat prototypes)

# The program: a headless core (command line, runner, dump) whose headers show the front ends
# nothing of the scenes or the pilot.
skyshell_folder(app/core DEPENDS names PRIVATE scenes pilot)

# The window front end: one renderer and canvas painter, the frame contract and what every
# platform shares, and the platforms.
skyshell_folder(app/render DEPENDS names BUILT window TARGET skyshell_render)
skyshell_folder(app/frontend DEPENDS app/render app/core BUILT window TARGET skyshell_frontend)
skyshell_folder(app/desktop DEPENDS app/frontend BUILT native TARGET skyshell_desktop)
# The few library gaps of the browser's toolchain: on its include path and forced in by its
# compiler flags, so no include line names them.
skyshell_folder(web/compat BUILT web)
skyshell_folder(app/web DEPENDS app/frontend BUILT web)
# main.cpp: the headless program, and the window program where there is a desktop window.
skyshell_folder(app DEPENDS app/core app/desktop BUILT native)
