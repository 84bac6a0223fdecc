// The page's pieces for the teacher's choices, under Node.js: the address's choices as the
// program's command line and the address a selector loads; the stored rows of an earlier
// version under a header that adds columns.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { addressWith, programArguments } from '../../web/js/teaching-choices.js';
import { headerToKeep, padRows } from '../../web/js/stored-files.js';

describe('the teacher\'s choices in the address', () => {
  test('become the program\'s command line', () => {
    const cases = [
      ['', []],
      ['?scale=1', []],
      ['?aiuto=spiegazioni', ['--aiuto', 'spiegazioni']],
      ['?compito=leggere&aiuto=guidato&scale=1', ['--aiuto', 'guidato', '--compito', 'leggere']],
      ['?aiuto=tanto', ['--aiuto', 'tanto']], // the program says so and takes its default
      ['?aiuto=', []],
    ];
    for (const [search, args] of cases) assert.deepEqual(programArguments(search), args, search);
  });
  test('a selector keeps the rest of the address', () => {
    assert.equal(
      addressWith('https://scuola.example/micrometro/?scale=1&aiuto=guidato', 'compito', 'misto'),
      'https://scuola.example/micrometro/?scale=1&aiuto=guidato&compito=misto',
    );
    assert.equal(
      addressWith('https://scuola.example/?aiuto=guidato', 'aiuto', 'nessuno'),
      'https://scuola.example/?aiuto=nessuno',
    );
  });
});

describe('rows stored by an earlier version', () => {
  const older = 'A;B;C\r\n';
  const newer = 'A;B;C;D;E\r\n';
  test('a header with columns added at its end takes the old one\'s place', () => {
    assert.equal(headerToKeep(undefined, newer), newer);
    assert.equal(headerToKeep(older, newer), newer);
    assert.equal(headerToKeep(newer, newer), newer);
    assert.equal(headerToKeep('X;Y\r\n', newer), 'X;Y\r\n');
    assert.equal(headerToKeep('A;B;CC\r\n', newer), 'A;B;CC\r\n');
  });
  test('older rows get the new fields empty; quoted semicolons stay one field', () => {
    assert.equal(
      padRows(newer, '1;2;3\r\n"x;y";2;3;4;5\r\n"a;b";c;d\r\n'),
      '1;2;3;;\r\n"x;y";2;3;4;5\r\n"a;b";c;d;;\r\n',
    );
  });
});
