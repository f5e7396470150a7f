// Planning answers in the runner's script language, shared by the browser tests.

// A name cell of the planning screens (8-pixel text cells) clicked twice: the first
// click highlights it, the second chooses it.
export const clickCell = (row, column) => `mouse ${8 * (column - 1) + 20} ${8 * (row - 1) + 4}\nclick\nclick`;
// The first ten own cities of the launch screen's first column, the first fifteen enemy
// cities of the target screen's.
export const launchClicks = Array.from({ length: 10 }, (_, k) => clickCell(7 + k, 1)).join('\n');
export const targetClicks = Array.from({ length: 15 }, (_, k) => clickCell(6 + k, 1)).join('\n');

export const typedNames = (names) => names.map((name) => `line ${name}`).join('\n');
