// Base64 standard, avec remplissage, en octets ASCII, pour l'enveloppe chiffrée des copies. Encodé à la
// main dans un tableau d'octets : les voies par String.fromCharCode prennent des secondes sur une copie
// de 50 Mo, ou débordent la pile.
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

// Une copie de 50 Mo passe par des travaux longs (UTF-8, Base64) : ils sont faits par tranches, et la
// page reprend la main entre deux, pour qu'aucune tâche ne la fige. Un message plutôt qu'un
// minuteur : le moteur retarde les minuteurs d'une page cachée.
function souffler() {
  return new Promise(resolve => {
    if (typeof MessageChannel !== 'function') { setTimeout(resolve, 0); return; }
    const canal = new MessageChannel();
    canal.port1.onmessage = () => { canal.port1.close(); resolve(); };
    canal.port2.postMessage(0);
  });
}
const TRANCHE_OCTETS = 3 << 19;  // 1,5 Mio lus par tranche de Base64, un multiple de 3
const TRANCHE_TEXTE = 1 << 20;   // caractères encodés en UTF-8 entre deux reprises de la page

// versBase64, par tranches, écrit dans `sortie` (de la taille exacte du Base64) ; avec le Base64
// natif du moteur quand il l'a.
async function versBase64EnTranches(o, sortie = new Uint8Array(Math.ceil(o.length / 3) * 4)) {
  const encodeur = new TextEncoder();
  for (let i = 0, j = 0; i < o.length; i += TRANCHE_OCTETS) {
    const morceau = o.subarray(i, Math.min(i + TRANCHE_OCTETS, o.length));
    if (typeof morceau.toBase64 === 'function') {
      j += encodeur.encodeInto(morceau.toBase64(), sortie.subarray(j)).written;
    } else {
      const b = versBase64(morceau);
      sortie.set(b, j);
      j += b.length;
    }
    if (i + TRANCHE_OCTETS < o.length) await souffler();
  }
  return sortie;
}

// Un découpeur : passe chaque texte à `faire` (avec le second argument donné) par tranches, jamais
// entre les deux moitiés d'une paire de substitution, et rend la main à la page toutes les
// TRANCHE_TEXTE unités passées.
function decoupeur(faire) {
  let depuisReprise = 0;
  return async (texte, drapeau) => {
    for (let i = 0; i < texte.length;) {
      let fin = Math.min(i + TRANCHE_TEXTE - depuisReprise, texte.length);
      const c = texte.charCodeAt(fin - 1);
      if (fin < texte.length && c >= 0xD800 && c <= 0xDBFF) fin++;  // la paire reste entière
      faire(i === 0 && fin === texte.length ? texte : texte.slice(i, fin), drapeau);
      depuisReprise += fin - i;
      i = fin;
      if (depuisReprise >= TRANCHE_TEXTE) { depuisReprise = 0; await souffler(); }
    }
  };
}

// Ce que JSON.stringify échappe dans un texte ; un texte qui n'en a rien (les pièces en data URL)
// s'écrit tel quel entre guillemets, sans la copie de même taille que JSON.stringify en ferait.
const A_ECHAPPER = new RegExp('["\\\\\\u0000-\\u001f\\ud800-\\udfff]');

// L'UTF-8 de textes mis bout à bout, écrit par encodeInto dans un seul tampon qui double quand il
// est plein : ni tampon par morceau ni jointure finale, qui recopieraient toute une copie de 50 Mo
// d'un bloc. Les textes s'encodent par tranches (decoupeur). ecrire(texte, true) écrit le contenu
// d'une chaîne JSON, échappé tranche par tranche : comme une tranche ne coupe pas de paire, c'est
// JSON.stringify sans jamais échapper 50 Mo d'un bloc ; chaine(texte) l'écrit entre guillemets.
// placer(texte, echapper) en écrit une tranche d'un coup, ajouter(octets) des octets déjà encodés ;
// reserver(n) agrandit d'avance le tampon à n octets.
function ecrivainUtf8(capacite = TRANCHE_TEXTE) {
  const encodeur = new TextEncoder();
  let tampon = new Uint8Array(capacite), n = 0;
  const agrandir = taille => {
    const plus = new Uint8Array(taille);
    plus.set(tampon.subarray(0, n));
    tampon = plus;
  };
  const placer = (texte, echapper) => {
    if (echapper && A_ECHAPPER.test(texte)) texte = JSON.stringify(texte).slice(1, -1);
    for (;;) {
      const { read, written } = encodeur.encodeInto(texte, tampon.subarray(n));
      n += written;
      if (read === texte.length) return;
      texte = texte.slice(read);
      agrandir(Math.max(2 * tampon.length, n + 3 * texte.length));
    }
  };
  const ecrire = decoupeur(placer);
  return {
    placer,
    ecrire,
    ajouter(octets) {
      if (n + octets.length > tampon.length) agrandir(Math.max(2 * tampon.length, n + octets.length));
      tampon.set(octets, n);
      n += octets.length;
    },
    async chaine(texte) {
      await ecrire('"');
      await ecrire(texte, true);
      await ecrire('"');
    },
    reserver: taille => { if (taille > tampon.length) agrandir(taille); },
    octets: () => tampon.subarray(0, n),
  };
}
// L'UTF-8 d'un texte, par tranches.
async function versUtf8(texte) {
  const e = ecrivainUtf8(texte.length);
  await e.ecrire(texte);
  return e.octets();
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
