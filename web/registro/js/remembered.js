// "Ricorda su questo computer": the files read, kept in this browser's own storage
// (IndexedDB) only when the teacher asks, and read again at the next visit; "Dimentica"
// empties it. Nothing is stored otherwise.
const DATABASE = 'registro-micrometro';
const FILES = 'files'; // { path, file: Blob } in the order read

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function done(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
    transaction.onerror = () => reject(transaction.error);
  });
}

function open(factory) {
  const opening = factory.open(DATABASE, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore(FILES, { autoIncrement: true });
  return request(opening);
}

export function createRemembered({ factory = globalThis.indexedDB } = {}) {
  // Whether there is a store at all: a browser may refuse one (a private window, say).
  let database = null;
  const db = () => {
    database ??= factory ? open(factory) : Promise.reject(new Error('questo browser non ha un archivio'));
    return database;
  };

  return {
    // [{ path, file }] stored earlier, or [] (without opening anything when nothing was
    // ever stored here).
    async files() {
      if (factory?.databases) {
        const known = await factory.databases();
        if (!known.some((d) => d.name === DATABASE)) return [];
      }
      const d = await db();
      return request(d.transaction(FILES).objectStore(FILES).getAll());
    },
    async add(entries) {
      const d = await db();
      const transaction = d.transaction(FILES, 'readwrite');
      const store = transaction.objectStore(FILES);
      for (const { path, file } of entries) store.add({ path, file });
      await done(transaction);
    },
    async forget() {
      if (database) (await database).close();
      database = null;
      if (!factory) return;
      await new Promise((resolve, reject) => {
        const r = factory.deleteDatabase(DATABASE);
        r.onsuccess = resolve;
        r.onerror = () => reject(r.error);
        r.onblocked = resolve;
      });
    },
  };
}
