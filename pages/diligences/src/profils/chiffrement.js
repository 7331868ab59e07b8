// Chiffrement d'un profil protégé par un code : dérivation de la clé, enveloppes, file des écritures
// chiffrées, pose, changement et retrait du code, reconnaissance des codes des anciennes versions.
// Publie : SJ_ITER, sjCle, sjEcriture, sjCryptoDispo, sjDeriver, sjChiffrerAvec, sjDechiffrerAvec,
// sjEstChiffre, sjProfilChiffre, sjEcrireChiffre, sjVerifierPin, sjAppliquerPin, pfHash, sjCodeJuste,
// sjProtegerDansCopie.
// La clé ne vit qu'en mémoire ; ni le code ni la clé ne sont jamais écrits.
// Attend : allPj, DB, pfAll, pfSave, PJStore, sjAlerteNonEnregistre, sjAuDemarrage, sjProfils.
'use strict';
const { _pfTrouver } = sjProfils;

const SJ_ITER = 310000;
const _SJ_ITER_MAX = 10000000;   // un nombre lu plus grand figerait la page
const _SJ_TEMOIN = 'ORDALIS';     // sept lettres : seul compte le succès de son déchiffrement
let sjCle = null;               // { pid, key } du profil protégé ouvert
let sjEcriture = Promise.resolve();
let _sjEnAttente = 0;           // tâches de la file pas encore terminées
const _sjChangements = {};        // pid -> changements de code en file
const _sjClesSortantes = {};      // pid -> clé lâchée, gardée jusqu'à ce que la file ait écrit ce qui l'attend

function sjCryptoDispo() {
  return typeof crypto !== 'undefined' && !!crypto && !!crypto.subtle && typeof crypto.getRandomValues === 'function';
}

// Base64 standard avec remplissage, par tranches de 32 768 octets.
function _sjVersB64(octets) {
  const morceaux = [];
  for (let i = 0; i < octets.length; i += 32768) {
    morceaux.push(String.fromCharCode.apply(null, octets.subarray(i, i + 32768)));
  }
  return btoa(morceaux.join(''));
}

function _sjDeB64(texte) {
  const binaire = atob(String(texte));
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

// sjDeriver(code, sel, iter) : promesse de la clé AES-GCM 256 bits, non exportable.
function sjDeriver(pin, sel, iter) {
  const n = iter === undefined || iter === null ? SJ_ITER : iter;
  if (!Number.isInteger(n) || n < 1 || n > _SJ_ITER_MAX) return Promise.reject(new Error('nombre d\'itérations invalide'));
  const sub = crypto.subtle;
  return Promise.resolve().then(function () {
    return sub.importKey('raw', new TextEncoder().encode(String(pin)), 'PBKDF2', false, ['deriveKey']);
  }).then(function (brut) {
    return sub.deriveKey({ name: 'PBKDF2', salt: _sjDeB64(sel), iterations: n, hash: 'SHA-256' }, brut,
      { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  });
}

// sjChiffrerAvec(cle, texte) : promesse de l'enveloppe { enc: 1, iv, ct } ; vecteur neuf à chaque fois.
function sjChiffrerAvec(key, text) {
  const iv = crypto.getRandomValues(new Uint8Array(12));
  return crypto.subtle.encrypt({ name: 'AES-GCM', iv: iv }, key, new TextEncoder().encode(String(text)))
    .then(function (ct) { return { enc: 1, iv: _sjVersB64(iv), ct: _sjVersB64(new Uint8Array(ct)) }; });
}

// sjDechiffrerAvec(cle, enveloppe) : promesse du texte ; rejette sur une mauvaise clé ou une donnée altérée.
function sjDechiffrerAvec(key, envelope) {
  return Promise.resolve().then(function () {
    if (!sjEstChiffre(envelope)) throw new Error('enveloppe chiffrée attendue');
    return crypto.subtle.decrypt({ name: 'AES-GCM', iv: _sjDeB64(envelope.iv) }, key, _sjDeB64(envelope.ct));
  }).then(function (clair) { return new TextDecoder().decode(clair); });
}

function sjEstChiffre(value) {
  const plein = function (v) { return v !== undefined && v !== null && v !== ''; };
  return value !== null && typeof value === 'object' && plein(value.enc) && plein(value.ct);
}

function sjProfilChiffre(pid) {
  const p = _pfTrouver(pid);
  return !!(p && p.chiffre);
}

// pfHash(texte) : l'empreinte des codes des anciennes versions.
function pfHash(text) {
  const t = String(text);
  let h = 0;
  for (let i = 0; i < t.length; i++) h = (h * 31 + t.charCodeAt(i)) | 0;
  return 'h' + Math.abs(h).toString(36);
}

// ---- La file des écritures chiffrées ----

// Ajoute une tâche après toutes les autres ; elle part quand la précédente a fini, réussie ou non.
function _sjEnchainer(tache) {
  _sjEnAttente++;
  const resultat = sjEcriture.then(function () { return tache(); });
  const fin = function () { _sjEnAttente--; };
  sjEcriture = resultat.then(fin, fin);
  return resultat;
}

// Lance f quand la file est vide (tout de suite si elle l'est déjà).
function _sjApresEcritures(f) {
  if (_sjEnAttente === 0) { f(); return; }
  sjEcriture.then(function () { _sjApresEcritures(f); });
}

function _sjChangementEnCours(pid) {
  return (_sjChangements[pid] || 0) > 0;
}

// La clé d'un profil pour une écriture de la file : celle du profil ouvert, ou celle qu'on vient de
// lâcher tant que ses écritures attendent.
function _sjCleDe(pid) {
  if (sjCle && sjCle.pid === pid) return sjCle.key;
  return _sjClesSortantes[pid] || null;
}

// Lâche la clé en mémoire. Les écritures déjà en file pour ce profil la gardent jusqu'à leur tour : un
// changement de profil juste après une modification ne perd rien.
function _sjLacherCle() {
  if (!sjCle) return;
  const c = sjCle;
  sjCle = null;
  _sjClesSortantes[c.pid] = c.key;
  _sjEnchainer(function () {
    if (_sjClesSortantes[c.pid] === c.key) delete _sjClesSortantes[c.pid];
  });
}

// Oublie toute clé d'un profil (suppression).
function _sjOublierCle(pid) {
  if (sjCle && sjCle.pid === pid) sjCle = null;
  delete _sjClesSortantes[pid];
}

// Prend la clé d'un profil déverrouillé.
function _sjPrendreCle(pid, key) {
  if (sjCle && sjCle.pid !== pid) _sjLacherCle();
  sjCle = { pid: pid, key: key };
}

// sjEcrireChiffre(pid, cle, json) : met en file l'écriture d'un texte pris maintenant. Au moment
// d'écrire, un profil supprimé n'est plus écrit, un profil sans code l'est en clair (son code vient
// d'être retiré), un profil protégé l'est chiffré sous sa clé.
function sjEcrireChiffre(pid, storageKey, json) {
  return _sjEnchainer(function () {
    const p = _pfTrouver(pid);
    if (!p) return;
    if (!p.chiffre) {
      localStorage.setItem(storageKey, json);
      if (storageKey === 'sjp-' + pid + '-data') sjProfils._sjBaseConnue(pid, json);
      return;
    }
    const key = _sjCleDe(pid);
    if (!key) throw new Error('clé du profil indisponible');
    return sjChiffrerAvec(key, json).then(function (env) {
      if (!_pfTrouver(pid)) return;
      const base = storageKey === 'sjp-' + pid + '-data';
      // Un autre onglet a écrit la base pendant le chiffrement : elle n'est pas écrasée.
      if (base && sjProfils._sjBaseChangeeAilleurs(pid)) { sjProfils._sjConflitOnglets(pid); return; }
      const texte = JSON.stringify(env);
      localStorage.setItem(storageKey, texte);
      if (base) sjProfils._sjBaseConnue(pid, texte);
    });
  }).catch(function (e) { sjAlerteNonEnregistre(e); });
}

// ---- Vérification d'un code ----

// sjVerifierPin(profil, code) : promesse de la clé quand le code est juste, de null sinon. Un code
// d'une ancienne version est converti aussitôt (rejette si la conversion échoue).
function sjVerifierPin(profile, code) {
  if (profile && profile.chiffre) {
    const c = profile.chiffre;
    let cle = null;
    return sjDeriver(code, c.sel, c.iter).then(function (k) {
      cle = k;
      return sjDechiffrerAvec(k, c.verif);
    }).then(function () {
      if (Object.prototype.hasOwnProperty.call(c, 'long')) _sjOublierLongueur(profile.id);
      return cle;
    }, function () { return null; });
  }
  if (profile && typeof profile.pin === 'string' && profile.pin.charAt(0) === 'h' && pfHash(code) === profile.pin) {
    return sjAppliquerPin(profile.id, String(code), null, null);
  }
  return Promise.resolve(null);
}

// Les versions d'avant rangeaient la longueur du code près du témoin, ce qui réduit une recherche
// hors ligne à une seule longueur : elle est ôtée de l'entrée dès que le bon code l'a ouverte.
function _sjOublierLongueur(pid) {
  try {
    const liste = pfAll();
    let change = false;
    for (let i = 0; i < liste.length; i++) {
      if (liste[i].id !== pid || !liste[i].chiffre || !Object.prototype.hasOwnProperty.call(liste[i].chiffre, 'long')) continue;
      const chiffre = Object.assign({}, liste[i].chiffre);
      delete chiffre.long;
      liste[i] = Object.assign({}, liste[i], { chiffre: chiffre });
      change = true;
    }
    if (change) pfSave(liste);
  } catch (e) {
    console.warn('[SJ] longueur du code non ôtée :', e);
  }
}

// sjCodeJuste(profil, code) : promesse de vrai quand le code ouvre le profil, sans rien écrire
// (pas de conversion d'un code d'une ancienne version).
function sjCodeJuste(profile, code) {
  if (profile && profile.chiffre) {
    const c = profile.chiffre;
    return sjDeriver(code, c.sel, c.iter).then(function (k) { return sjDechiffrerAvec(k, c.verif); })
      .then(function () { return true; }, function () { return false; });
  }
  const ancien = !!(profile && typeof profile.pin === 'string' && profile.pin.charAt(0) === 'h');
  return Promise.resolve(ancien && pfHash(code) === profile.pin);
}

// ---- Pose, changement et retrait d'un code ----

// sjAppliquerPin(pid, code ou null, cle actuelle ou null, base ouverte ou null) : en file après les
// écritures en attente. Tout est préparé en mémoire, puis écrit d'un bloc ; une panne remet les
// anciennes valeurs, si bien qu'un échec ne change rien. Promesse de la nouvelle clé (null après un
// retrait).
function sjAppliquerPin(pid, code, cleActuelle, baseOuverte) {
  _sjChangements[pid] = (_sjChangements[pid] || 0) + 1;
  const fini = function () { _sjChangements[pid]--; if (!_sjChangements[pid]) delete _sjChangements[pid]; };
  const travail = _sjEnchainer(function () { return _sjAppliquer(pid, code, cleActuelle, baseOuverte); });
  travail.then(fini, fini);
  return travail;
}

async function _sjAppliquer(pid, code, cleActuelle, baseOuverte) {
  const cleData = 'sjp-' + pid + '-data';
  const ancienTexte = localStorage.getItem(cleData);
  const cleAvant = cleActuelle || _sjCleDe(pid);
  // 1. La base en clair.
  const base = pid === sjProfils._pfActive ? DB : baseOuverte;
  let clair = null;
  if (base) {
    clair = JSON.stringify(base);
  } else if (ancienTexte !== null && ancienTexte !== '') {
    let lu = null;
    try { lu = JSON.parse(ancienTexte); } catch (e) { lu = null; }
    if (sjEstChiffre(lu)) {
      if (!cleAvant) throw new Error('code actuel requis');
      clair = await sjDechiffrerAvec(cleAvant, lu);
    } else {
      clair = ancienTexte;
    }
  }
  // 2. La nouvelle clé, sur un sel neuf.
  let cle = null;
  let sel = null;
  if (code) {
    sel = _sjVersB64(crypto.getRandomValues(new Uint8Array(16)));
    cle = await sjDeriver(code, sel, SJ_ITER);
  }
  // 3. En mémoire : la base, les pièces jointes, le témoin.
  const nouveauTexte = clair === null ? null : cle ? JSON.stringify(await sjChiffrerAvec(cle, clair)) : clair;
  const pieces = await _sjPreparerPieces(clair, cleAvant, cle);
  // Rien n'y dit la longueur du code : le pavé l'essaie à chaque chiffre à partir du quatrième.
  const chiffre = cle ? { sel: sel, iter: SJ_ITER, verif: await sjChiffrerAvec(cle, _SJ_TEMOIN) } : null;
  // 4. L'entrée du profil, relue maintenant.
  const ancienneListe = localStorage.getItem('sj-profiles');
  const liste = pfAll();
  let idx = -1;
  for (let i = 0; i < liste.length; i++) if (liste[i].id === pid) idx = i;
  if (idx < 0) throw new Error('profil introuvable');
  const entree = Object.assign({}, liste[idx]);
  if (cle) { entree.pin = 'aes'; entree.chiffre = chiffre; } else { entree.pin = ''; delete entree.chiffre; }
  liste[idx] = entree;
  // 5. D'un bloc : pièces, base, liste ; à la moindre panne, les anciennes valeurs reviennent.
  const ecrites = [];
  try {
    for (let j = 0; j < pieces.length; j++) {
      await PJStore.put(pieces[j].id, pieces[j].nouveau);
      ecrites.push(pieces[j]);
    }
    if (nouveauTexte !== null) localStorage.setItem(cleData, nouveauTexte);
    pfSave(liste);
    sjProfils._sjBaseConnue(pid);
  } catch (e) {
    try {
      if (ancienTexte === null) localStorage.removeItem(cleData); else localStorage.setItem(cleData, ancienTexte);
    } catch (e2) { console.error('[SJ] base non restaurée :', e2); }
    try {
      if (ancienneListe === null) localStorage.removeItem('sj-profiles'); else localStorage.setItem('sj-profiles', ancienneListe);
    } catch (e3) { console.error('[SJ] liste des profils non restaurée :', e3); }
    for (let r = 0; r < ecrites.length; r++) {
      try { await PJStore.put(ecrites[r].id, ecrites[r].ancien); } catch (e4) { console.error('[SJ] PDF non restauré :', ecrites[r].id, e4); }
    }
    throw e;
  }
  if ((sjCle && sjCle.pid === pid) || pid === sjProfils._pfActive) sjCle = cle ? { pid: pid, key: cle } : null;
  if (_sjClesSortantes[pid]) {
    if (cle) _sjClesSortantes[pid] = cle; else delete _sjClesSortantes[pid];
  }
  return cle;
}

// Les pièces jointes des litiges de la base, lues et rechiffrées en mémoire : [{ id, ancien, nouveau }].
// Une pièce absente, ou chiffrée sans clé pour la lire, reste telle quelle (elle est déjà illisible).
async function _sjPreparerPieces(clair, cleAvant, cleApres) {
  if (clair === null) return [];
  let base;
  try { base = JSON.parse(clair); } catch (e) { return []; }
  const ids = [];
  (base && Array.isArray(base.lit) ? base.lit : []).forEach(function (l) {
    (allPj(l) || []).forEach(function (pj) {
      if (pj && pj.id && ids.indexOf(pj.id) < 0) ids.push(pj.id);
    });
  });
  const pieces = [];
  for (let i = 0; i < ids.length; i++) {
    const ancien = await PJStore.get(ids[i]);
    if (ancien === undefined || ancien === null) continue;
    let texte = ancien;
    if (sjEstChiffre(ancien)) {
      if (!cleAvant) continue;
      try {
        texte = await sjDechiffrerAvec(cleAvant, ancien);
      } catch (e) {
        console.warn('[SJ] PDF non rechiffrés :', ids[i], e);
        continue;
      }
    }
    const nouveau = cleApres ? await sjChiffrerAvec(cleApres, texte) : texte;
    pieces.push({ id: ids[i], ancien: ancien, nouveau: nouveau });
  }
  return pieces;
}

// sjProtegerDansCopie(pid, cle, chiffre) : de quoi réécrire une copie de sécurité d'avant le premier
// code de ce profil : sa base et les pièces de ses litiges, en clair dans la copie, y sont chiffrées
// sous la nouvelle clé, et son entrée dans la liste des profils reçoit le même témoin que maintenant,
// pour que la copie reprise s'ouvre avec le code. Le reste de la copie ne change pas. La fonction
// rendue prend le paquet (modifié sur place) et promet vrai quand elle y a changé quelque chose.
function sjProtegerDansCopie(pid, cle, chiffre) {
  return async function (paquet) {
    const ls = paquet && paquet.localStorage;
    if (!ls || typeof ls !== 'object') return false;
    const cleData = 'sjp-' + pid + '-data';
    const texte = ls[cleData];
    if (typeof texte !== 'string' || texte === '') return false;
    let base = null;
    try { base = JSON.parse(texte); } catch (e) { base = null; }
    if (sjEstChiffre(base)) return false;
    ls[cleData] = JSON.stringify(await sjChiffrerAvec(cle, texte));
    const pieces = paquet.pieces && typeof paquet.pieces === 'object' ? paquet.pieces : {};
    const vues = {};
    for (const l of base && Array.isArray(base.lit) ? base.lit : []) {
      for (const pj of allPj(l) || []) {
        if (!pj || !pj.id || vues[pj.id]) continue;
        vues[pj.id] = true;
        const v = pieces[pj.id];
        if (v !== undefined && v !== null && !sjEstChiffre(v)) pieces[pj.id] = await sjChiffrerAvec(cle, v);
      }
    }
    let liste = null;
    try { liste = JSON.parse(ls['sj-profiles']); } catch (e) { liste = null; }
    if (Array.isArray(liste)) {
      ls['sj-profiles'] = JSON.stringify(liste.map(function (p) {
        return p && p.id === pid ? Object.assign({}, p, { pin: 'aes', chiffre: chiffre }) : p;
      }));
    }
    return true;
  };
}

// Quitter la page pendant qu'une écriture chiffrée attend la perdrait : on demande confirmation.
sjAuDemarrage(function () {
  addEventListener('beforeunload', function (e) {
    if (_sjEnAttente > 0) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
});

Object.assign(sjProfils,
  { _sjApresEcritures, _sjChangementEnCours, _sjCleDe, _sjEnchainer, _sjLacherCle, _sjOublierCle, _sjPrendreCle });
