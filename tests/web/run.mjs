// Runs the page's tests: unit tests of its modules under Node.js, then the built site
// (build-web/site/, made by scripts/build-web.sh) in Debian's Chromium with the real
// program, against reference pictures from the headless build (build-web/headless/);
// then the teacher's register (registro.html): its modules, and the page in Chromium
// with results files made by the headless program and the site.
//   node tests/web/run.mjs
import './keys.test.mjs';
import './pointer.test.mjs';
import './choices.test.mjs';
import './pdf.test.mjs';
import './page-text.test.mjs';
import './stored-files.test.mjs';
import './page-parts.test.mjs';
import './site.test.mjs';
import './drill.test.mjs';
import './records.test.mjs';
import './help-levels.test.mjs';
import './error-box.test.mjs';
import './first-visit.test.mjs';
import './classroom-page.test.mjs';
import './phone.test.mjs';
import './gestures.test.mjs';
import './registro-model.test.mjs';
import './registro.test.mjs';
