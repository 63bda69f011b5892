'use strict';
// A folder's files as a .zip that is the same, byte for byte, wherever and
// whenever it is made: the entries in name order under one top folder,
// each with the one given time, fixed permissions and no owner, no extra
// fields and no comment.
const zlib = require('zlib');

// A zip's time is local time without a zone, to the even second: the
// time given is written as it is in UTC.
function dosTime(seconds) {
  const d = new Date(Math.max(seconds, 315532800) * 1000);
  return {
    time: (d.getUTCHours() << 11) | (d.getUTCMinutes() << 5) | (d.getUTCSeconds() >> 1),
    date: ((d.getUTCFullYear() - 1980) << 9) | ((d.getUTCMonth() + 1) << 5) | d.getUTCDate(),
  };
}

// files: [[name, Buffer]] with names relative to the folder.
function zipFolder(folder, files, seconds) {
  const { time, date } = dosTime(seconds);
  const entries = [[`${folder}/`, null], ...[...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([name, bytes]) => [`${folder}/${name}`, bytes])];
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, bytes] of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    const data = bytes ? zlib.deflateRawSync(bytes, { level: 9 }) : Buffer.alloc(0);
    const crc = bytes ? zlib.crc32(bytes) : 0;
    const size = bytes ? bytes.length : 0;
    const common = Buffer.alloc(26);
    common.writeUInt16LE(20, 0);             // version needed: 2.0
    common.writeUInt16LE(0x0800, 2);         // names in UTF-8
    common.writeUInt16LE(bytes ? 8 : 0, 4);  // deflated, or stored
    common.writeUInt16LE(time, 6);
    common.writeUInt16LE(date, 8);
    common.writeUInt32LE(crc, 10);
    common.writeUInt32LE(data.length, 14);
    common.writeUInt32LE(size, 18);
    common.writeUInt16LE(nameBytes.length, 22);
    common.writeUInt16LE(0, 24);             // no extra field
    const local = Buffer.concat([Buffer.from([0x50, 0x4b, 0x03, 0x04]), common, nameBytes, data]);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE((3 << 8) | 20, 4); // made on Unix, so the permissions below count
    common.copy(central, 6);
    // comment length, disk, internal attributes: 0
    const mode = bytes ? 0o100644 : 0o040755;
    central.writeUInt32LE(((mode << 16) | (bytes ? 0 : 0x10)) >>> 0, 38);
    central.writeUInt32LE(offset, 42);
    locals.push(local);
    centrals.push(Buffer.concat([central, nameBytes]));
    offset += local.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

module.exports = { zipFolder };
