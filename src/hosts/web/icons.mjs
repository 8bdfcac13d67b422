// The game's icons, drawn here: a white snowflake on the sky's blue, as PNG files of any size. The
// snowflake stays inside the middle 80 %, so a launcher may cut the square to a circle (maskable).
import zlib from "node:zlib";

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An RGB picture (width * height * 3 bytes) as a PNG file.
export function encodePng(width, height, rgb) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    rows[y * (width * 3 + 1)] = 0;  // no filter
    rgb.copy(rows, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header), chunk("IDAT", zlib.deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0)),
  ]);
}

function segmentDistance(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}

// The snowflake's strokes in a unit square centred on 0: six arms, each with two pairs of branches.
const strokes = [];
for (let arm = 0; arm < 6; ++arm) {
  const a = (arm * Math.PI) / 3 - Math.PI / 2;
  const dir = [Math.cos(a), Math.sin(a)];
  strokes.push([0, 0, dir[0] * 0.36, dir[1] * 0.36]);
  for (const [along, length] of [[0.16, 0.1], [0.27, 0.07]]) {
    for (const side of [-1, 1]) {
      const b = a + (side * Math.PI) / 3;
      const from = [dir[0] * along, dir[1] * along];
      strokes.push([from[0], from[1], from[0] + Math.cos(b) * length, from[1] + Math.sin(b) * length]);
    }
  }
}

// The icon at `size` pixels square, as PNG bytes.
export function drawIcon(size) {
  const rgb = Buffer.alloc(size * size * 3);
  const top = [0x8c, 0xc7, 0xf2], bottom = [0x2f, 0x6f, 0xc4], flake = [0xff, 0xff, 0xff];
  const width = 0.045;
  const samples = [[0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]];
  for (let y = 0; y < size; ++y) {
    const sky = top.map((c, i) => c + ((bottom[i] - c) * y) / (size - 1));
    for (let x = 0; x < size; ++x) {
      let cover = 0;
      for (const [sx, sy] of samples) {
        const px = (x + sx) / size - 0.5, py = (y + sy) / size - 0.5;
        let d = Math.abs(Math.hypot(px, py) - 0.06) - 0.02;  // a ring at the centre
        for (const s of strokes) d = Math.min(d, segmentDistance(px, py, ...s) - width / 2);
        if (d <= 0) cover += 0.25;
      }
      for (let i = 0; i < 3; ++i) rgb[(y * size + x) * 3 + i] = Math.round(sky[i] + (flake[i] - sky[i]) * cover);
    }
  }
  return encodePng(size, size, rgb);
}
