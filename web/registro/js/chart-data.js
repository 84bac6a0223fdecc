// What each chart of the register shows, for charts.js: labels under the axis and values
// (the bars or points), and its table of figures (heading, a row label and columns per
// value).
import { ERROR_KINDS } from './reading-parts.js';
import { dateText, percentText } from './italian-text.js';

const dayMonth = (iso) => dateText(iso).slice(0, 5);

// Wrong readings of the class by the part that was wrong (a reading wrong in two parts
// counts for both).
export function errorKindsChart(counts, wrongReadings) {
  const labels = ERROR_KINDS.map((k) => k.code);
  const values = labels.map((code) => counts[code]);
  return {
    labels,
    values,
    kind: 'bars',
    heading: ['Parte sbagliata', 'Letture errate', 'Su tutte le errate'],
    columns: [(i) => String(values[i]), (i) => percentText(wrongReadings ? (100 * values[i]) / wrongReadings : null)],
  };
}

// The class's share of right readings, week by week (weeks named by their Monday).
export function weeklyChart(weeks) {
  return {
    labels: weeks.map((w) => dayMonth(w.week)),
    rowLabels: weeks.map((w) => dateText(w.week)),
    values: weeks.map((w) => w.share),
    kind: 'bars',
    unit: ' %',
    max: 100,
    heading: ['Settimana dal', 'Esatte', 'Letture'],
    columns: [(i) => percentText(weeks[i].share), (i) => String(weeks[i].readings)],
  };
}

// A student's share of right readings in each exercise, in time order.
export function studentChart(points) {
  return {
    labels: points.map((p) => dayMonth(p.date)),
    rowLabels: points.map((p) => dateText(p.date)),
    values: points.map((p) => p.share),
    kind: 'line',
    unit: ' %',
    max: 100,
    heading: ['Esercizio del', 'Alle', 'Esatte'],
    columns: [(i) => points[i].time, (i) => percentText(points[i].share)],
  };
}
