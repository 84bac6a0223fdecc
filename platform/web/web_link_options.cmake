# Link options of the browser program (emscripten). The page (web/js/program-bridge.js)
# loads micrometro.js, micrometro.worker.js and micrometro.wasm and calls the factory
# createMicrometro with its bridge.
#  - main() runs on a thread of its own (PROXY_TO_PTHREAD): start-up may wait and the
#    window loop blocks there, while the browser's main thread only draws and queues
#    input. The pool holds that thread, the program, timer and display threads, so no
#    thread start waits for the browser.
#  - A fixed memory: with threads, a memory that grows leaves the page's views of it
#    stale. malloc returns null when it is used up, as on the desktop, and the runtime
#    reports its out-of-memory error. 48 MB leaves room for about twice the measured peak
#    (see the closing figures of scripts/build-web.sh's program).
#  - main() returns to the browser and the threads go on (EXIT_RUNTIME=0); the end of the
#    program is told to the page by the backend.
set(MICROMETRO_WEB_LINK_OPTIONS
  -sPROXY_TO_PTHREAD=1
  -sPTHREAD_POOL_SIZE=4
  -sINITIAL_MEMORY=64MB
  -sALLOW_MEMORY_GROWTH=0
  -sABORTING_MALLOC=0
  -sTOTAL_STACK=1MB
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker
  -sMODULARIZE=1
  -sEXPORT_NAME=createMicrometro
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
)
