// Checks that the page numbers its keys as the program reads them: keyNames in
// web/js/keys.js must hold, in order, the browser names of the page_keys table in
// platform/web/web_input.cpp (a key's number is its position + 1 on both sides).
//   node web/tools/check-key-table.mjs platform/web/web_input.cpp
import { readFileSync } from 'node:fs';
import { keyNames } from '../js/keys.js';

const source = readFileSync(process.argv[2], 'utf8');
const table = source.match(/page_keys = \{\{([\s\S]*?)\}\};/);
if (!table) throw new Error(`no page_keys table in ${process.argv[2]}`);
const programNames = [...table[1].matchAll(/\{platform_key::\w+, "([^"]+)"\}/g)].map((m) => m[1]);

const length = Math.max(programNames.length, keyNames.length);
const differences = [];
for (let i = 0; i < length; i += 1) {
  if (programNames[i] !== keyNames[i]) {
    differences.push(`  key ${i + 1}: program ${programNames[i] ?? '(none)'}, page ${keyNames[i] ?? '(none)'}`);
  }
}
if (differences.length > 0) {
  console.error(`web/js/keys.js and ${process.argv[2]} number the keys differently:`);
  console.error(differences.join('\n'));
  process.exit(1);
}
console.log(`key table: the page and the program agree on ${keyNames.length} keys`);
