// Le coffre de toutes les éditions : l'enveloppe chiffrée d'un paquet (PBKDF2-SHA-256 puis
// AES-256-GCM), publiée comme window.ordalisCoffre (estChiffre, chiffrer, dechiffrer). Il passe avant
// le garde de la façade : l'édition web l'a aussi. Dans l'application, les copies lui ajoutent
// proteger, ouvrir et protection.
const ITERATIONS = 600000;
// Un nombre d'itérations lu dans un fichier peut être démesuré et figer la page : au-delà, refus.
const ITERATIONS_MAX = 10000000;
const INCORRECT = 'Mot de passe incorrect.';

// Le sel garde l'erreur de décodage du navigateur, que l'appelant montre telle quelle.
function selDe(texte) {
  const binaire = atob(texte);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

async function deriverCle(mdp, sel, iterations) {
  const brut = await crypto.subtle.importKey('raw', new TextEncoder().encode(mdp), 'PBKDF2', false, ['deriveKey']);
  return crypto.subtle.deriveKey({ name: 'PBKDF2', salt: sel, iterations, hash: 'SHA-256' }, brut,
    { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}

// estChiffre(o) : vrai pour une enveloppe, reconnue à son seul format.
function estChiffre(o) {
  return o !== null && typeof o === 'object' && o.format === 'ordalis-sauvegarde-chiffree';
}

// Le sel, le nonce et la clé d'un chiffrement, neufs à chaque fois. La dérivation (PBKDF2, longue)
// part tout de suite et tourne hors de la page : une copie la lance avant de bâtir son paquet.
function preparerChiffrement(mdp) {
  const sel = crypto.getRandomValues(new Uint8Array(16));
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const cle = deriverCle(mdp, sel, ITERATIONS);
  cle.catch(() => undefined);  // l'erreur revient à qui attend la clé, pas au moteur
  return { sel, iv, cle };
}
// Le chiffrement d'octets UTF-8 : l'en-tête de l'enveloppe et les octets chiffrés, pas encore en
// Base64.
async function chiffrerOctets(clair, prepare) {
  const { sel, iv } = prepare;
  const cle = await prepare.cle;
  // Le moteur recopie le clair sur le fil de la page avant de chiffrer : pas dans la même tâche que
  // ce qui a précédé (la clé, souvent prête d'avance, ne rend pas la main).
  await souffler();
  const chiffre = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, cle, clair);
  const entete = {
    format: 'ordalis-sauvegarde-chiffree', version: 1, date: new Date().toISOString(), kdf: 'PBKDF2-SHA256',
    iterations: ITERATIONS,
    sel: new TextDecoder().decode(versBase64(sel)), iv: new TextDecoder().decode(versBase64(iv)),
  };
  return { entete, chiffre: new Uint8Array(chiffre) };
}
// chiffrer(texte, mdp) : promesse de l'enveloppe.
async function chiffrer(texte, mdp) {
  const prepare = preparerChiffrement(mdp);
  const { entete, chiffre } = await chiffrerOctets(await versUtf8(texte), prepare);
  return { ...entete, donnees: new TextDecoder().decode(await versBase64EnTranches(chiffre)) };
}
// Les octets du JSON compact de l'enveloppe d'octets UTF-8, identiques à ceux de JSON.stringify, en
// morceaux d'environ `taille` octets : { total, morceaux }, morceaux étant un itérateur asynchrone.
// Le Base64 n'a rien à échapper : il s'écrit directement à sa place, morceau par morceau, sans
// passer par un texte de 70 Mo ni un corps entier.
async function enveloppeEnMorceaux(clair, prepare, taille) {
  const { entete, chiffre } = await chiffrerOctets(clair, prepare);
  const debut = new TextEncoder().encode(JSON.stringify({ ...entete, donnees: '' }).slice(0, -2));
  const lus = Math.max(3, Math.floor(taille / 4) * 3);  // octets chiffrés par morceau, un multiple de 3
  async function* morceaux() {
    for (let i = 0; i < chiffre.length; i += lus) {  // jamais vide : l'étiquette fait 16 octets
      const part = chiffre.subarray(i, Math.min(i + lus, chiffre.length));
      const avant = i === 0 ? debut.length : 0, dernier = i + lus >= chiffre.length;
      const m = new Uint8Array(avant + Math.ceil(part.length / 3) * 4 + (dernier ? 2 : 0));
      m.set(debut.subarray(0, avant));
      await versBase64EnTranches(part, m.subarray(avant, m.length - (dernier ? 2 : 0)));
      if (dernier) m.set([34, 125], m.length - 2);  // "}
      yield m;
    }
  }
  return { total: debut.length + Math.ceil(chiffre.length / 3) * 4 + 2, morceaux: morceaux() };
}

// dechiffrer(env, mdp) : promesse de l'objet contenu. Un sel illisible rejette avec l'erreur de
// décodage ; toute panne de dérivation ou de déchiffrement, avec « Mot de passe incorrect. ».
async function dechiffrer(env, mdp) {
  const sel = selDe(env.sel);
  let clair;
  try {
    const iterations = Number(env.iterations || ITERATIONS);
    if (!Number.isInteger(iterations) || iterations < 1 || iterations > ITERATIONS_MAX) throw new Error('itérations');
    const cle = await deriverCle(mdp, sel, iterations);
    clair = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: deBase64(env.iv), tagLength: 128 }, cle, deBase64(env.donnees));
  } catch (e) {
    throw new Error(INCORRECT);
  }
  return JSON.parse(new TextDecoder().decode(clair));
}

const coffre = { estChiffre, chiffrer, dechiffrer };
global.ordalisCoffre = coffre;
