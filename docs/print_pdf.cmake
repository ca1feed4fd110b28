# Prints the manual's HTML to PDF with headless Chromium (cmake -P script).
# Inputs: CHROMIUM, SOURCE (the HTML file), OUTPUT (the PDF), PROFILE (a scratch
# profile folder, removed afterwards). The page references only local files,
# and the network is switched off so that the build never waits on it.
foreach(v CHROMIUM SOURCE OUTPUT PROFILE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "print_pdf.cmake: ${v} is not set")
  endif()
endforeach()

set(args --headless --disable-gpu --no-first-run --disable-background-networking
  --disable-component-update --disable-sync --disable-extensions --mute-audio
  --no-pdf-header-footer --run-all-compositor-stages-before-draw
  --proxy-server=127.0.0.1:9 --proxy-bypass-list=<-loopback>
  --user-data-dir=${PROFILE} --print-to-pdf=${OUTPUT})
# Chromium refuses to start its sandbox as root; elsewhere it keeps it.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  list(PREPEND args --no-sandbox)
endif()

file(REMOVE_RECURSE ${PROFILE})
file(REMOVE ${OUTPUT})
# A plain path: Chromium turns it into a file address itself, spaces included.
execute_process(COMMAND ${CHROMIUM} ${args} ${SOURCE}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 180)
file(REMOVE_RECURSE ${PROFILE})
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "chromium could not print ${SOURCE} (${rc}):\n${out}\n${err}")
endif()
file(SIZE ${OUTPUT} size)
if(size LESS 10000)
  message(FATAL_ERROR "chromium wrote a PDF of only ${size} bytes: ${OUTPUT}")
endif()
