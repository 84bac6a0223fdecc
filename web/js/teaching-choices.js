// The teacher's choices for the drill: the help level and the exercise. They live in the
// page's address (?aiuto=spiegazioni&compito=leggere), so that one link hands a class its
// exercise, and reach the program as its command line (--aiuto, --compito). The two
// selectors beside the screen start the program again with a new choice.
export const CHOICES = [
  { parameter: 'aiuto', option: '--aiuto', select: 'choice-aiuto', values: ['nessuno', 'spiegazioni', 'guidato'] },
  { parameter: 'compito', option: '--compito', select: 'choice-compito', values: ['impostare', 'leggere', 'misto'] },
];

// The program's arguments for an address's query: each choice given, as given (the
// program says on the console when it does not know a value, and takes its default).
export function programArguments(search) {
  const query = new URLSearchParams(search);
  const args = [];
  for (const choice of CHOICES) {
    const value = query.get(choice.parameter);
    if (value !== null && value !== '') args.push(choice.option, value);
  }
  return args;
}

// The address with one choice changed, everything else in it kept.
export function addressWith(href, parameter, value) {
  const url = new URL(href);
  url.searchParams.set(parameter, value);
  return url.href;
}

// Shows the address's choices in the selectors; a new choice loads the page again at the
// address that holds it (`go(href)`, location.assign by default).
export function connectChoices(doc = document, { href = location.href, go = (to) => location.assign(to) } = {}) {
  const query = new URL(href).searchParams;
  for (const choice of CHOICES) {
    const select = doc.getElementById(choice.select);
    if (!select) continue;
    const value = (query.get(choice.parameter) ?? '').toLowerCase();
    select.value = choice.values.includes(value) ? value : choice.values[0];
    select.addEventListener('change', () => go(addressWith(href, choice.parameter, select.value)));
  }
}
