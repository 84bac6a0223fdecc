// Numbers and dates as an Italian reader writes them.

// 83.333 -> "83 %" (whole percentages read best on a projector); null -> "—".
export function percentText(value) {
  return value === null ? '—' : `${Math.round(value)} %`;
}

// A trend in percentage points: "+12", "-5", "0"; null -> "—".
export function trendText(value) {
  if (value === null) return '—';
  const rounded = Math.round(value);
  return rounded > 0 ? `+${rounded}` : String(rounded);
}

// "2026-12-15" -> "15/12/2026".
export function dateText(iso) {
  if (!iso) return '';
  const [y, m, d] = iso.split('-');
  return `${d}/${m}/${y}`;
}

// Hundredths of a millimetre with a decimal comma: 1234 -> "12,34".
export function millimetresText(hundredths) {
  return `${Math.floor(hundredths / 100)},${String(hundredths % 100).padStart(2, '0')}`;
}

// A number with a decimal comma and `decimals` digits after it: 83.333 -> "83,3".
export function decimalText(value, decimals = 1) {
  const text = value.toFixed(decimals);
  // -0.04 rounds to nothing: no minus before it.
  return (/^-0(\.0*)?$/.test(text) ? text.slice(1) : text).replace('.', ',');
}

// "1 esercizio" / "3 esercizi".
export function counted(n, one, many) {
  return `${n.toLocaleString('it-IT')} ${n === 1 ? one : many}`;
}
