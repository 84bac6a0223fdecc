// The program's message box as a modal HTML dialog: a caption, a text of one or more
// lines, and OK or Yes/No. Keys answer as in the desktop box: Y or S say yes (or OK), N
// or Escape say no, Enter presses the button that has the focus, at first Yes (or OK).
// Boxes asked for while one is open wait their turn.

export const buttonSets = Object.freeze({ ok: 'ok', yesNo: 'yesno' });

const yesKeys = new Set(['y', 's']);
const noKeys = new Set(['n', 'escape']);

export function createMessageBox(dialog, { onClosed = () => {} } = {}) {
  const caption = dialog.querySelector('.caption');
  const text = dialog.querySelector('.text');
  const okButton = dialog.querySelector('[data-answer="ok"]');
  const yesButton = dialog.querySelector('[data-answer="yes"]');
  const noButton = dialog.querySelector('[data-answer="no"]');
  let queue = Promise.resolve();

  function ask(captionText, bodyText, buttons) {
    return new Promise((resolve) => {
      const yesNo = buttons === buttonSets.yesNo;
      caption.textContent = captionText;
      text.textContent = bodyText;
      okButton.hidden = yesNo;
      yesButton.hidden = !yesNo;
      noButton.hidden = !yesNo;

      const finish = (answer) => {
        dialog.removeEventListener('keydown', onKey);
        dialog.removeEventListener('cancel', onCancel);
        dialog.removeEventListener('click', onClick);
        dialog.close();
        onClosed();
        resolve(answer);
      };
      const yes = () => finish(yesNo ? 'yes' : 'ok');
      const no = () => finish(yesNo ? 'no' : 'ok');
      const onKey = (event) => {
        const key = event.key.toLowerCase();
        if (event.repeat || event.ctrlKey || event.altKey) return;
        // On a button Enter is that button's own click.
        if (key === 'enter' && event.target.closest('button')) return;
        if (yesKeys.has(key) || key === 'enter') yes();
        else if (noKeys.has(key)) no();
        else return;
        event.preventDefault();
      };
      // Escape arrives as the dialog's cancel: it answers no instead of closing it bare.
      const onCancel = (event) => {
        event.preventDefault();
        no();
      };
      const onClick = (event) => {
        const answer = event.target.closest('button')?.dataset.answer;
        if (answer === 'yes' || answer === 'ok') yes();
        else if (answer === 'no') no();
      };
      dialog.addEventListener('keydown', onKey);
      dialog.addEventListener('cancel', onCancel);
      dialog.addEventListener('click', onClick);
      dialog.showModal();
      (yesNo ? yesButton : okButton).focus();
    });
  }

  // Resolves to 'ok', 'yes' or 'no'.
  function showMessageBox(captionText, bodyText, buttons = buttonSets.ok) {
    const answer = queue.then(() => ask(captionText, bodyText, buttons));
    queue = answer;
    return answer;
  }

  return { showMessageBox };
}
