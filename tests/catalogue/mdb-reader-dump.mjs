// Prints what mdb-reader, a reader independent of mdbtools, finds in a
// catalogue: the user tables on the first line (split by 0x1F), then every
// record of tblColors as ID 0x1F Color 0x1E.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const reader = new MDBReader(readFileSync(process.argv[2]));
const tables = reader.getTableNames();
let out = tables.join("\x1f") + "\n";
if (tables.includes("tblColors")) {
  for (const row of reader.getTable("tblColors").getData()) out += `${row.ID}\x1f${row.Color}\x1e`;
}
process.stdout.write(out);
