// The polars baseline of bench/run-codes-bench: nodejs-polars' CSV reader on
// a table (tab-separated, or comma-separated for a .csv name) with a header
// line, then the same scaling into 16-bit codes in polars expressions (0-10V
// range: v / 5 / 2 * 65536, clamped to 0..65535 and rounded half to even by
// adding and taking away 2^52). Prints the seconds and the sum of the codes.
//   node bench/polars_codes.js FILE CHANNELS   (NODE_PATH names the folder holding nodejs-polars)
'use strict';
const pl = require('nodejs-polars');

const [file, channelText] = process.argv.slice(2);
const channels = Number(channelText);
const start = process.hrtime.bigint();
const frame = pl.readCSV(file, { sep: file.endsWith('.csv') ? ',' : '\t', hasHeader: true });
const loaded = process.hrtime.bigint();
const names = frame.columns.slice(0, channels);
const shift = 2 ** 52;
const codes = frame.select(
    ...names.map((name) =>
        pl.col(name).cast(pl.Float64).div(5).div(2).mul(65536).clip(0, 65535)
            .add(shift).sub(shift).forwardFill().fillNull(0).cast(pl.UInt16).alias(name)));
const built = process.hrtime.bigint();
let sum = 0n;
for (const name of names) sum += BigInt(codes.getColumn(name).cast(pl.UInt64).sum());
const seconds = (a, b) => (Number(b - a) / 1e9).toFixed(4);
console.log(`read_csv: ${seconds(start, loaded)} s`);
console.log(`scaling: ${seconds(loaded, built)} s`);
console.log(`polars: ${seconds(start, built)} s`);
console.log(`code sum: ${sum}`);
