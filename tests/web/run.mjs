// Runs the page's tests: unit tests of its modules under Node.js, then the built site
// (build-web/site/, made by scripts/build-web.sh) in Debian's Chromium.
//   node tests/web/run.mjs
import './keys.test.mjs';
import './pdf.test.mjs';
import './site.test.mjs';
