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

// Le chiffrement d'octets UTF-8 : l'en-tête de l'enveloppe et les octets chiffrés, pas encore en
// Base64 ; sel et nonce neufs à chaque fois.
async function chiffrerOctets(clair, mdp) {
  const sel = crypto.getRandomValues(new Uint8Array(16));
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const cle = await deriverCle(mdp, sel, ITERATIONS);
  const chiffre = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, cle, clair);
  const entete = {
    format: 'ordalis-sauvegarde-chiffree', version: 1, date: new Date().toISOString(), kdf: 'PBKDF2-SHA256',
    iterations: ITERATIONS, sel: new TextDecoder().decode(versBase64(sel)), iv: new TextDecoder().decode(versBase64(iv)),
  };
  return { entete, chiffre: new Uint8Array(chiffre) };
}
// chiffrer(texte, mdp) : promesse de l'enveloppe.
async function chiffrer(texte, mdp) {
  const { entete, chiffre } = await chiffrerOctets(await versUtf8(texte), mdp);
  return { ...entete, donnees: new TextDecoder().decode(await versBase64EnTranches(chiffre)) };
}
// Les octets du JSON compact de l'enveloppe d'octets UTF-8, identiques à ceux de JSON.stringify :
// le Base64 n'a rien à échapper, et s'écrit directement à sa place dans le corps, sans passer par
// un texte de 70 Mo ni une seconde recopie.
async function enveloppeEnOctets(clair, mdp) {
  const { entete, chiffre } = await chiffrerOctets(clair, mdp);
  const debut = new TextEncoder().encode(JSON.stringify({ ...entete, donnees: '' }).slice(0, -2));
  const fin = debut.length + Math.ceil(chiffre.length / 3) * 4;
  const corps = new Uint8Array(fin + 2);
  corps.set(debut);
  await versBase64EnTranches(chiffre, corps.subarray(debut.length, fin));
  corps.set([34, 125], fin);  // "}
  return corps;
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
