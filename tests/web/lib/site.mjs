// The built site (scripts/build-web.sh) that the browser tests serve.
import { existsSync } from 'node:fs';

export const siteFolder = new URL('../../../build-web/site/', import.meta.url).pathname;
if (!existsSync(`${siteFolder}index.html`)) {
  throw new Error(`${siteFolder} is missing: run scripts/build-web.sh first`);
}
