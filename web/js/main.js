// Starts the page: checks that the browser gives the shared memory the program's
// threads need, loads the program and connects it to the page.
import { createPage } from './page.js';
import { createProgramBridge } from './program-bridge.js';
import { connectStoredFiles } from './stored-files.js';
import { connectChoices, programArguments } from './teaching-choices.js';

const page = createPage();
connectChoices();
// Reachable from the browser's console and the page's tests.
window.micrometroPage = page;

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`${src} non trovato`));
    document.head.append(script);
  });
}

// Shared memory needs a cross-origin isolated page. A server that sends the isolation
// headers gives it at once; otherwise the service worker loaded in <head> adds them and
// reloads the page once. It can only do so on https:// or on this computer (localhost).
function isolationProblem() {
  if (window.crossOriginIsolated) return null;
  if (!window.isSecureContext) {
    return 'Il programma si apre solo da un indirizzo https:// o da questo computer (localhost).';
  }
  if (!('serviceWorker' in navigator)) {
    return 'Questo browser non può avviare il programma (manca il service worker).';
  }
  return 'wait';
}

async function start() {
  const problem = isolationProblem();
  if (problem === 'wait') {
    // The service worker is about to reload the page; say so if it never does.
    page.setStatus('loading', 'Caricamento…');
    setTimeout(() => page.showFailure('Il browser non ha permesso di avviare il programma.'), 10_000);
    return;
  }
  // A problem where the page is served: loading it again cannot help, so nothing offers it.
  if (problem) {
    page.showFailure(problem, { canRetry: false });
    return;
  }
  page.setStatus('loading', 'Caricamento…');
  const module = createProgramBridge(page);
  // The help level and exercise chosen in the address, as the program's command line.
  module.arguments = programArguments(location.search);
  // What the program keeps for the teacher (results, kept pages) lives in the site's own
  // storage; the pages kept on earlier visits join the list of printed pages.
  connectStoredFiles(module.bridge, {
    printedPages: page.printedPages,
    resultsButton: document.getElementById('results-csv'),
    showMessageBox: page.showMessageBox,
  });
  // Also reachable from the console and the benchmark (its exported functions).
  window.micrometroProgram = module;
  module.print = (text) => console.log(text);
  module.printErr = (text) => console.warn(text);
  module.onAbort = () => page.showFailure('Il programma si è fermato per un errore.');
  // A fault on a program thread reaches the page as an error event from its worker.
  window.addEventListener('error', () =>
    page.showFailure('Il programma si è fermato per un errore.'),
  );
  try {
    await loadScript('micrometro.js');
    await window.createMicrometro(module);
    // The program's main thread starts now (timing tests measure from here).
    performance.mark('program-started');
    if (document.body.dataset.state === 'loading') page.setStatus('running');
  } catch (error) {
    page.showFailure(`Il programma non si avvia: ${error.message ?? error}`);
  }
}

start();
