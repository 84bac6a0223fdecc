// Runs the page's tests: unit tests of its modules under Node.js, then the built site
// (build-web/site/, made by scripts/build-web.sh) in Debian's Chromium with the real
// program, against reference pictures from the headless build (build-web/headless/).
//   node tests/web/run.mjs
import './keys.test.mjs';
import './pdf.test.mjs';
import './page-text.test.mjs';
import './stored-files.test.mjs';
import './page-parts.test.mjs';
import './site.test.mjs';
import './drill.test.mjs';
import './records.test.mjs';
import './error-box.test.mjs';
import './first-visit.test.mjs';
import './classroom-page.test.mjs';
import './phone.test.mjs';
