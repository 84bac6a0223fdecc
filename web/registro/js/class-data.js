// The class out of every file read: readings merged (the same reading seen in two files
// counts once), grouped into exercises and students, and the figures the register shows.
import { ERROR_KINDS } from './reading-parts.js';

// One reading is the same wherever it was read: same date, time, student, exercise and
// reading number. Readings come exercise by exercise, so the exercise's key is made once
// for each run of readings that share it.
const exerciseId = (r) => `${r.date} ${r.time}\u0000${r.key}\u0000${r.exercise}`;
const sameExercise = (a, b) =>
  a !== null && a.date === b.date && a.time === b.time && a.key === b.key && a.exercise === b.exercise;

// Every reading read so far, each once.
export function createReadingStore() {
  const exercises = new Map(); // exercise key -> Set of reading numbers
  const readings = [];
  return {
    readings,
    // Adds a file's readings; returns how many were new and how many had been read before.
    add(fileReadings) {
      let added = 0;
      let previous = null;
      let numbers = null;
      for (const r of fileReadings) {
        if (!sameExercise(previous, r)) {
          const id = exerciseId(r);
          numbers = exercises.get(id);
          if (!numbers) exercises.set(id, (numbers = new Set()));
        }
        previous = r;
        if (numbers.has(r.reading)) continue;
        numbers.add(r.reading);
        readings.push(r);
        added += 1;
      }
      return { added, duplicates: fileReadings.length - added };
    },
    clear() {
      exercises.clear();
      readings.length = 0;
    },
  };
}

const byTime = (a, b) =>
  a.date < b.date ? -1 : a.date > b.date ? 1 : a.time < b.time ? -1 : a.time > b.time ? 1 : a.exercise - b.exercise;

// The name shown for a student: the one typed most often (on a tie, the first in
// alphabetical order).
function shownName(counts) {
  let best = null;
  for (const [typed, n] of counts) {
    if (!best || n > best.n || (n === best.n && typed.localeCompare(best.typed, 'it') < 0)) best = { typed, n };
  }
  return best.typed;
}

// The readings between `from` and `to` (ISO dates, both included; '' for no limit) as
// students: [{ key, name, names: Map(typed -> readings), exercises: [{ date, time,
// exercise, readings (by number), right, help, task }] }] sorted by name.
export function studentsOf(readings, { from = '', to = '' } = {}) {
  const students = new Map();
  const exercises = new Map();
  let previous = null;
  let student = null;
  let exercise = null;
  for (const r of readings) {
    if ((from && r.date < from) || (to && r.date > to)) continue;
    if (!sameExercise(previous, r)) {
      student = students.get(r.key);
      if (!student) {
        student = { key: r.key, name: '', names: new Map(), exercises: [] };
        students.set(r.key, student);
      }
      const id = exerciseId(r);
      exercise = exercises.get(id);
      if (!exercise) {
        exercise = { date: r.date, time: r.time, exercise: r.exercise, readings: [], right: 0, help: r.help, task: r.task };
        exercises.set(id, exercise);
        student.exercises.push(exercise);
      }
    }
    previous = r;
    student.names.set(r.name, (student.names.get(r.name) ?? 0) + 1);
    exercise.readings.push(r);
    if (r.right) exercise.right += 1;
  }
  const list = [...students.values()];
  for (const student of list) {
    student.name = shownName(student.names);
    student.exercises.sort(byTime);
    for (const exercise of student.exercises) exercise.readings.sort((a, b) => a.reading - b.reading);
  }
  return list.sort((a, b) => a.name.localeCompare(b.name, 'it'));
}

const share = (right, total) => (total === 0 ? null : (100 * right) / total);

function pooled(exercises) {
  let right = 0;
  let total = 0;
  for (const e of exercises) {
    right += e.right;
    total += e.readings.length;
  }
  return share(right, total);
}

// How many wrong readings got each part wrong: { MM: n, 'MEZZO MM': n, CENTESIMI: n }.
export function errorCounts(readings) {
  const counts = Object.fromEntries(ERROR_KINDS.map((k) => [k.code, 0]));
  for (const r of readings) {
    if (r.right) continue;
    for (const kind of ERROR_KINDS) if (r.kinds & kind.bit) counts[kind.code] += 1;
  }
  return counts;
}

// The row of the class table for a student:
//   exercises, readings, right   counts
//   share                        % right over every reading
//   lastShare                    % right in the last exercise
//   trend                        % right in the last three exercises less % right in the
//                                ones before (percentage points); null under four exercises
//   topError                     the part most often wrong ('CENTESIMI'; ties joined by
//                                ', ' in the file's order); null without wrong readings
//   lastDate                     the date of the last exercise
export function studentSummary(student) {
  const all = student.exercises.flatMap((e) => e.readings);
  const right = all.filter((r) => r.right).length;
  const last = student.exercises.at(-1);
  const counts = errorCounts(all);
  const most = Math.max(...Object.values(counts));
  const n = student.exercises.length;
  return {
    key: student.key,
    name: student.name,
    exercises: n,
    readings: all.length,
    right,
    share: share(right, all.length),
    lastShare: share(last.right, last.readings.length),
    trend: n >= 4 ? pooled(student.exercises.slice(-3)) - pooled(student.exercises.slice(0, -3)) : null,
    topError: most === 0 ? null : ERROR_KINDS.filter((k) => counts[k.code] === most).map((k) => k.code).join(', '),
    errorCounts: counts,
    lastDate: last.date,
  };
}

// Monday of the week of an ISO date, as an ISO date.
export function weekOf(date) {
  const [y, m, d] = date.split('-').map(Number);
  const day = new Date(Date.UTC(y, m - 1, d));
  day.setUTCDate(day.getUTCDate() - ((day.getUTCDay() + 6) % 7));
  return day.toISOString().slice(0, 10);
}

// The class's share right per week: [{ week (its Monday), readings, right, share }].
export function weeklyShares(students) {
  const weeks = new Map();
  for (const s of students) {
    for (const e of s.exercises) {
      const week = weekOf(e.date);
      const w = weeks.get(week) ?? { week, readings: 0, right: 0 };
      w.readings += e.readings.length;
      w.right += e.right;
      weeks.set(week, w);
    }
  }
  return [...weeks.values()]
    .sort((a, b) => (a.week < b.week ? -1 : 1))
    .map((w) => ({ ...w, share: share(w.right, w.readings) }));
}

// A student's share right per exercise, in time order: [{ date, time, share }].
export function exerciseShares(student) {
  return student.exercises.map((e) => ({ date: e.date, time: e.time, share: share(e.right, e.readings.length) }));
}

// The dates the readings span: { first, last } ('' when there are none).
export function dateSpan(readings) {
  let first = '';
  let last = '';
  for (const r of readings) {
    if (!first || r.date < first) first = r.date;
    if (!last || r.date > last) last = r.date;
  }
  return { first, last };
}
