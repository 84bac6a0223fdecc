# Link options of the browser program (emscripten). The page (web/js/program-bridge.js)
# loads micrometro.js, micrometro.worker.js and micrometro.wasm and calls the factory
# createMicrometro with its bridge.
#  - main() runs on a thread of its own (PROXY_TO_PTHREAD): start-up waits for the next
#    second and the window loop blocks there, while the browser's main thread only draws
#    and queues input.
#  - A pool of four workers for the threads start-up makes (main's, the program's, the
#    timer's and the display's), loading while main starts (POOL_DELAY_LOAD): main runs
#    as soon as its own worker is ready. The printing thread, started at the first page,
#    gets a worker of its own then; nothing waits for it.
#  - A fixed memory: with threads, a memory that grows leaves the page's views of it
#    stale. The measured peak is 28 MiB (after an exercise and a printed report, thread
#    stacks included; tests/web/bench.mjs prints it), so 48 MiB leaves room for pages
#    waiting to be shown. When it is used up malloc returns null, as on the desktop, and
#    the runtime reports its out-of-memory error.
#  - A 1 MiB stack for the browser's main thread and main's thread: neither runs deep.
#  - No file system: the program reads and writes no files (its standard error still
#    reaches the browser's console).
#  - main() returns to the browser and the threads go on (EXIT_RUNTIME=0); the end of the
#    program is told to the page by the backend.
set(MICROMETRO_WEB_LINK_OPTIONS
  -sPROXY_TO_PTHREAD=1
  -sPTHREAD_POOL_SIZE=4
  -sPTHREAD_POOL_DELAY_LOAD=1
  -sINITIAL_MEMORY=48MB
  -sALLOW_MEMORY_GROWTH=0
  -sABORTING_MALLOC=0
  -sTOTAL_STACK=1MB
  -sFILESYSTEM=0
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web,worker
  -sMODULARIZE=1
  -sEXPORT_NAME=createMicrometro
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
)
