// Base64 standard, avec remplissage, en octets ASCII, pour l'enveloppe chiffrée des copies. Encodé à la main dans un tableau d'octets : les voies par
// String.fromCharCode prennent des secondes sur une copie de 50 Mo, ou débordent la pile.
const ALPHABET = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/');
const VALEURS = new Int16Array(256).fill(-1);
ALPHABET.forEach((c, i) => { VALEURS[c] = i; });
function versBase64(o) {
  const n = o.length, sortie = new Uint8Array(Math.ceil(n / 3) * 4);
  let i = 0, j = 0;
  for (; i + 2 < n; i += 3) {
    const v = (o[i] << 16) | (o[i + 1] << 8) | o[i + 2];
    sortie[j++] = ALPHABET[v >> 18]; sortie[j++] = ALPHABET[(v >> 12) & 63];
    sortie[j++] = ALPHABET[(v >> 6) & 63]; sortie[j++] = ALPHABET[v & 63];
  }
  if (i < n) {
    const v = (o[i] << 16) | (i + 1 < n ? o[i + 1] << 8 : 0);
    sortie[j++] = ALPHABET[v >> 18]; sortie[j++] = ALPHABET[(v >> 12) & 63];
    sortie[j++] = i + 1 < n ? ALPHABET[(v >> 6) & 63] : 61; sortie[j++] = 61;
  }
  return sortie;
}
// Le décodage strict des grands champs ; toute faute lève une erreur.
function deBase64(texte) {
  if (typeof texte !== 'string') throw new TypeError('Base64 attendu');
  const e = new TextEncoder().encode(texte), n = e.length;
  if (n % 4) throw new Error('Base64 invalide');
  const reste = n && e[n - 1] === 61 ? (e[n - 2] === 61 ? 2 : 1) : 0;
  const sortie = new Uint8Array((n / 4) * 3 - reste);
  let j = 0;
  for (let i = 0; i < n; i += 4) {
    const a = VALEURS[e[i]], b = VALEURS[e[i + 1]];
    const c = e[i + 2] === 61 && i + 4 === n ? 0 : VALEURS[e[i + 2]];
    const d = e[i + 3] === 61 && i + 4 === n ? 0 : VALEURS[e[i + 3]];
    if ((a | b | c | d) < 0) throw new Error('Base64 invalide');
    const v = (a << 18) | (b << 12) | (c << 6) | d;
    sortie[j++] = v >> 16;
    if (j < sortie.length) sortie[j++] = (v >> 8) & 255;
    if (j < sortie.length) sortie[j++] = v & 255;
  }
  return sortie;
}
