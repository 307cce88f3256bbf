#!/usr/bin/env node
// The page as a SCORM package for a learning system: a zip holding
// imsmanifest.xml (one organization, one item, one SCO launching the page),
// the page itself, and the version's schema files, which the content
// packaging books want beside the manifest.
//   package.js --version 1.2|2004 --page history-quiz.html --schemas DIR --out FILE.zip [--pass-mark N]
// --pass-mark N (a percentage, 0 to 100): the mastery score the system hands
// to the page (1.2), or the primary objective satisfied by a normalized
// measure of N/100 (2004), so that the attempt is passed or failed by it.
// The zip is the same byte for byte for the same inputs (fixed dates, fixed
// order), so a rebuild changes nothing a system has imported.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!/^--(version|page|schemas|out|pass-mark)$/.test(argv[i]) || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    args[argv[i].slice(2)] = argv[i + 1];
  }
  for (const key of ['version', 'page', 'schemas', 'out']) if (!args[key]) throw new Error(`--${key} missing`);
  if (args.version !== '1.2' && args.version !== '2004') throw new Error(`--version 1.2 or 2004, not ${args.version}`);
  if (args['pass-mark'] !== undefined && !/^(100|[1-9]?[0-9])$/.test(args['pass-mark']))
    throw new Error(`--pass-mark: a whole percentage from 0 to 100, not ${args['pass-mark']}`);
  return args;
}

const escapeXml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The quiz's title as the window's caption: the page's <title>.
function titleOf(page) {
  const m = /<title>([^<]*)<\/title>/.exec(page);
  if (!m) throw new Error('the page has no <title>');
  return m[1];
}

const LAUNCH = 'history-quiz.html';

// Namespace and schema file, in the order schemaLocation names them.
const versions = {
  '1.2': {
    namespaces: [
      ['', 'http://www.imsproject.org/xsd/imscp_rootv1p1p2', 'imscp_rootv1p1p2.xsd'],
      ['imsmd', 'http://www.imsglobal.org/xsd/imsmd_rootv1p2p1', 'imsmd_rootv1p2p1.xsd'],
      ['adlcp', 'http://www.adlnet.org/xsd/adlcp_rootv1p2', 'adlcp_rootv1p2.xsd'],
    ],
    schemaversion: '1.2',
    scormType: 'adlcp:scormtype',
    sequencing: () => '',
    mastery: (mark) => `\n        <adlcp:masteryscore>${mark}</adlcp:masteryscore>`,
  },
  '2004': {
    namespaces: [
      ['', 'http://www.imsglobal.org/xsd/imscp_v1p1', 'imscp_v1p1.xsd'],
      ['adlcp', 'http://www.adlnet.org/xsd/adlcp_v1p3', 'adlcp_v1p3.xsd'],
      ['adlseq', 'http://www.adlnet.org/xsd/adlseq_v1p3', 'adlseq_v1p3.xsd'],
      ['adlnav', 'http://www.adlnet.org/xsd/adlnav_v1p3', 'adlnav_v1p3.xsd'],
      ['imsss', 'http://www.imsglobal.org/xsd/imsss', 'imsss_v1p0.xsd'],
    ],
    schemaversion: '2004 4th Edition',
    scormType: 'adlcp:scormType',
    // The page sets completion and success itself: a quiz left half-way is
    // not to be counted complete, nor one without a passing score passed.
    // A pass mark is the primary objective's, which the system hands to the
    // page as cmi.scaled_passing_score.
    sequencing: (mark) => `\n        <imsss:sequencing>${mark === undefined ? '' : `
          <imsss:objectives>
            <imsss:primaryObjective objectiveID="history-quiz-passed" satisfiedByMeasure="true">
              <imsss:minNormalizedMeasure>${Number(mark) / 100}</imsss:minNormalizedMeasure>
            </imsss:primaryObjective>
          </imsss:objectives>`}
          <imsss:deliveryControls completionSetByContent="true" objectiveSetByContent="true"/>
        </imsss:sequencing>`,
    mastery: () => '',
  },
};

function manifest(version, title, mark) {
  const v = versions[version];
  const xmlns = v.namespaces.map(([prefix, ns]) => `\n    xmlns${prefix ? `:${prefix}` : ''}="${ns}"`).join('');
  const locations = v.namespaces.map(([, ns, file]) => `${ns} ${file}`).join(' ');
  const t = escapeXml(title);
  return `<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="history-quiz" version="1.0"${xmlns}
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="${locations}">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>${v.schemaversion}</schemaversion>
  </metadata>
  <organizations default="history-quiz-organization">
    <organization identifier="history-quiz-organization">
      <title>${t}</title>
      <item identifier="history-quiz-item" identifierref="history-quiz-sco">
        <title>${t}</title>${mark === undefined ? '' : v.mastery(mark)}${v.sequencing(mark)}
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="history-quiz-sco" type="webcontent" ${v.scormType}="sco" href="${LAUNCH}">
      <file href="${LAUNCH}"/>
    </resource>
  </resources>
</manifest>
`;
}

// A zip (PKZIP 2.0: deflate, no extras) written here: node has no zip writer
// and Debian's node 18 no zlib.crc32.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// 1980-01-01 00:00, the first date a zip can hold.
const DOS_TIME = 0;
const DOS_DATE = (1 << 5) | 1;

function zip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data } of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    const packed = zlib.deflateRawSync(data, { level: 9 });
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4); // version needed: deflate
    local.writeUInt16LE(0, 6); // flags
    local.writeUInt16LE(8, 8); // deflate
    local.writeUInt16LE(DOS_TIME, 10);
    local.writeUInt16LE(DOS_DATE, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    local.writeUInt16LE(0, 28);
    locals.push(local, nameBytes, packed);

    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE((3 << 8) | 20, 4); // made by: Unix, 2.0
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0, 8);
    central.writeUInt16LE(8, 10);
    central.writeUInt16LE(DOS_TIME, 12);
    central.writeUInt16LE(DOS_DATE, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    // extra, comment, disk, internal attributes: 0
    central.writeUInt32LE((0o100644 << 16) >>> 0, 38); // a plain file, rw-r--r--
    central.writeUInt32LE(offset, 42);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const centralSize = centrals.reduce((n, b) => n + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(centralSize, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, ...centrals, end]);
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const page = fs.readFileSync(args.page);
  const schemas = fs.readdirSync(args.schemas).filter((f) => /\.(xsd|dtd)$/.test(f)).sort();
  for (const [, , file] of versions[args.version].namespaces)
    if (!schemas.includes(file)) throw new Error(`${args.schemas}: no ${file}`);
  const entries = [
    { name: 'imsmanifest.xml', data: Buffer.from(manifest(args.version, titleOf(page.toString('utf8')), args['pass-mark']), 'utf8') },
    { name: LAUNCH, data: page },
    ...schemas.map((f) => ({ name: f, data: fs.readFileSync(path.join(args.schemas, f)) })),
  ];
  const out = zip(entries);
  fs.writeFileSync(args.out, out);
  console.log(`${args.out}: ${out.length} bytes (${(out.length / 1024).toFixed(1)} KiB), ${entries.length} files`);
}

main();
