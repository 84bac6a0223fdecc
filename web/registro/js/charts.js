// The register's charts, drawn with uPlot, each with a table of the same figures under it
// (for a screen reader, for copying, and for a look at the exact numbers). A chart is
// described once as { labels, values, kind: 'bars' | 'line', unit } and drawn on the
// page or, for printing, into a picture.
import uPlot from 'uplot';

const INK = '#1d3f8a';
const AXIS_FONT = '16px system-ui, sans-serif';
const PRINT_FONT = '13px system-ui, sans-serif';

function options({ labels, kind, unit, max }, width, height, font) {
  const at = (i) => labels[i] ?? '';
  // As many labels as fit under the chart: every n-th of them.
  const characterWidth = 0.55 * parseInt(font, 10);
  const longest = Math.max(0, ...labels.map((l) => l.length));
  const every = Math.max(1, Math.ceil((labels.length * (longest * characterWidth + 16)) / (width - 72)));
  return {
    width,
    height,
    legend: { show: false },
    cursor: { show: false },
    scales: {
      x: { time: false, range: () => [-0.5, Math.max(0.5, labels.length - 0.5)] },
      // From 0 to the given top, or a little above the highest bar.
      y: { range: (u, low, high) => [0, max ?? Math.max(1, Math.ceil((high ?? 0) * 1.15))] },
    },
    axes: [
      {
        font,
        stroke: '#222',
        grid: { show: false },
        splits: () => labels.map((_, i) => i).filter((i) => i % every === 0),
        values: (u, splits) => splits.map(at),
      },
      {
        font,
        stroke: '#222',
        size: 72,
        grid: { stroke: '#ddd' },
        values: (u, splits) => splits.map((v) => `${v}${unit ?? ''}`),
      },
    ],
    series: [
      {},
      kind === 'bars'
        ? { stroke: INK, fill: INK, paths: uPlot.paths.bars({ size: [0.6, 120] }), points: { show: false } }
        : { stroke: INK, width: 3, points: { show: true, size: 10, fill: INK } },
    ],
  };
}

const plotData = ({ labels, values }) => [labels.map((_, i) => i), values.map((v) => (v === null ? null : v))];

// The figures as a table: one row per label.
function fillTable(table, { labels, rowLabels = labels, heading, columns }) {
  const row = (cells, tag) => {
    const tr = document.createElement('tr');
    for (const cell of cells) {
      const td = document.createElement(tag);
      td.textContent = cell;
      tr.append(td);
    }
    return tr;
  };
  const head = document.createElement('thead');
  head.append(row(heading, 'th'));
  const body = document.createElement('tbody');
  rowLabels.forEach((label, i) => body.append(row([label, ...columns.map((c) => c(i))], 'td')));
  table.replaceChildren(head, body);
}

// Draws `chart` in `figure` (.plot for the drawing, table.chart-data for the figures).
// The uPlot instance stays on figure.plot, for the console and the tests.
export function showChart(figure, chart) {
  figure.plot?.destroy();
  const box = figure.querySelector('.plot');
  box.replaceChildren();
  fillTable(figure.querySelector('table.chart-data'), chart);
  if (chart.labels.length === 0) {
    figure.plot = null;
    box.textContent = 'Nessun dato.';
    return;
  }
  const width = Math.max(320, Math.min(box.clientWidth || 560, 900));
  figure.plot = new uPlot(options(chart, width, 300, AXIS_FONT), plotData(chart), box);
}

// The chart as a PNG picture (a data: address) of the given size in CSS pixels, for the
// print view: a drawing the printer takes as it is.
export function chartPicture(chart, width, height) {
  if (chart.labels.length === 0) return null;
  const box = document.createElement('div');
  box.style.cssText = 'position:fixed;left:-10000px;top:0';
  document.body.append(box);
  const plot = new uPlot(options(chart, width, height, PRINT_FONT), plotData(chart), box);
  // uPlot draws on the next microtask; the picture is wanted now (printing cannot wait).
  plot.batch(() => {});
  const picture = plot.ctx.canvas.toDataURL('image/png');
  plot.destroy();
  box.remove();
  return picture;
}
