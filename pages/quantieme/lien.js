// pages/quantieme/lien.js — le lien partagé : tout l'état du dossier dans le fragment de l'adresse,
// en clair (« #d= », base64 sûre pour les adresses) ou compressé (« #z= », LZW à codes de largeur
// variable sur les octets UTF-8). Le format binaire est celui des liens déjà envoyés : il ne change pas.
// Publie (dans window.Quantieme) : LIEN_MAX, SORTIE_MAX, ADRESSE_COPIE_WEB, compresser, decompresser,
// octetsVersBase64, base64VersOctets, texteVersBase64, base64VersTexte, baseLien, lienDeEtat,
// refusLongueur, etatDuHash. Pur : ni DOM, ni stockage.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const LIEN_MAX = 4096;             // longueur maximale du lien entier, adresse comprise
  const SORTIE_MAX = 1024 * 1024;    // un lien reçu ne se décompresse pas au-delà d'un Mio
  const PREMIER_CODE = 256;
  const CODE_MAX = 65535;            // le dictionnaire s'arrête au code 65534
  // Hôte de la copie web publique (réglage) ; le chemin de la page y est fixe.
  const ADRESSE_COPIE_WEB = 'https://ordalis.github.io';
  const CHEMIN_COPIE_WEB = '/Ordalis-Web/quantieme.html';

  // Largeur d'un code : longueur en bits du prochain code libre, entre 9 et 16.
  function largeur(prochain) {
    const n = 32 - Math.clz32(prochain);
    return n < 9 ? 9 : n > 16 ? 16 : n;
  }

  function compresser(t) {
    const entree = new TextEncoder().encode(String(t));
    const sortie = [];
    let acc = 0, nbits = 0;
    const ecrire = (code, l) => {
      acc = (acc << l) | code;
      nbits += l;
      while (nbits >= 8) {
        nbits -= 8;
        sortie.push((acc >>> nbits) & 0xff);
      }
      acc &= (1 << nbits) - 1;
    };
    if (!entree.length) return new Uint8Array(0);
    const dico = new Map();  // code préfixe × 256 + octet → code
    let prochain = PREMIER_CODE;
    let courant = entree[0];
    for (let i = 1; i < entree.length; i++) {
      const c = entree[i];
      const k = courant * 256 + c;
      const trouve = dico.get(k);
      if (trouve !== undefined) { courant = trouve; continue; }
      ecrire(courant, largeur(prochain));
      if (prochain < CODE_MAX) dico.set(k, prochain++);
      courant = c;
    }
    ecrire(courant, largeur(prochain));
    if (nbits > 0) sortie.push((acc << (8 - nbits)) & 0xff);
    return Uint8Array.from(sortie);
  }

  // Le texte d'un flux compressé. Jette une erreur quand le flux est impossible (premier code sans
  // entrée) ou quand la sortie dépasserait `max` octets.
  function decompresser(octets, max = SORTIE_MAX) {
    const o = octets instanceof Uint8Array ? octets : Uint8Array.from(octets || []);
    if (!o.length) return '';
    const total = o.length * 8;
    let pos = 0;
    const lire = (l) => {
      if (total - pos < l) return -1;
      let v = 0;
      for (let i = 0; i < l; i++, pos++) v = (v << 1) | ((o[pos >> 3] >> (7 - (pos & 7))) & 1);
      return v;
    };
    // Entrées par préfixe : code du préfixe, dernier octet, premier octet, longueur.
    const prefixe = new Int32Array(CODE_MAX), dernier = new Uint8Array(CODE_MAX);
    const premier = new Uint8Array(CODE_MAX), longueur = new Int32Array(CODE_MAX);
    for (let i = 0; i < 256; i++) { prefixe[i] = -1; dernier[i] = i; premier[i] = i; longueur[i] = 1; }
    let taille = 256;
    let sortie = new Uint8Array(Math.min(max, Math.max(1024, o.length * 4)));
    let n = 0;
    const place = (l) => {
      if (n + l > max) throw new Error('lien trop volumineux');
      if (n + l <= sortie.length) return;
      const plus = new Uint8Array(Math.min(max, Math.max(sortie.length * 2, n + l)));
      plus.set(sortie.subarray(0, n));
      sortie = plus;
    };
    const poser = (code) => {  // écrit l'entrée du code, à l'envers depuis son dernier octet
      const l = longueur[code];
      place(l);
      for (let i = n + l - 1, c = code; i >= n; i--, c = prefixe[c]) sortie[i] = dernier[c];
      n += l;
    };
    let prochain = PREMIER_CODE;
    const code0 = lire(largeur(prochain));
    if (code0 < 0) return '';
    if (code0 >= 256) throw new Error('lien illisible');
    poser(code0);
    let precedent = code0;
    prochain = 257;
    const ajouter = (pre, octet) => {
      prefixe[taille] = pre;
      dernier[taille] = octet;
      premier[taille] = premier[pre];
      longueur[taille] = longueur[pre] + 1;
      return taille++;
    };
    for (;;) {
      const code = lire(largeur(prochain));
      if (code < 0) break;
      if (code < taille) {
        if (taille < CODE_MAX) ajouter(precedent, premier[code]);
        poser(code);
        precedent = code;
      } else {
        // Le code de l'entrée en train de naître (KwKwK) : le précédent suivi de son premier octet.
        // Dictionnaire plein, un tel code ne peut venir que d'un lien abîmé.
        if (taille >= CODE_MAX) throw new Error('lien illisible');
        precedent = ajouter(precedent, premier[precedent]);
        poser(precedent);
      }
      if (prochain < CODE_MAX) prochain++;
    }
    return new TextDecoder('utf-8').decode(sortie.subarray(0, n));
  }

  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
  const VALEUR = new Map([...ALPHABET].map((c, i) => [c, i]));
  VALEUR.set('+', 62);
  VALEUR.set('/', 63);

  // Base64 sûre pour les adresses (RFC 4648 § 5), sans « = ».
  function octetsVersBase64(octets) {
    const o = octets instanceof Uint8Array ? octets : Uint8Array.from(octets || []);
    let r = '';
    for (let debut = 0; debut < o.length; debut += 8190) {  // par tranches, multiple de 3
      const tranche = o.subarray(debut, Math.min(o.length, debut + 8190));
      const morceaux = [];
      for (let i = 0; i < tranche.length; i += 3) {
        const a = tranche[i], b = tranche[i + 1], c = tranche[i + 2];
        morceaux.push(ALPHABET[a >> 2] + ALPHABET[((a & 3) << 4) | ((b || 0) >> 4)] +
          (i + 1 < tranche.length ? ALPHABET[((b & 15) << 2) | ((c || 0) >> 6)] : '') +
          (i + 2 < tranche.length ? ALPHABET[c & 63] : ''));
      }
      r += morceaux.join('');
    }
    return r;
  }

  // Accepte les deux alphabets et le remplissage absent ; jette sur un caractère étranger.
  function base64VersOctets(t) {
    const s = String(t).replace(/=+$/, '');
    if (s.length % 4 === 1) throw new Error('base64 invalide');
    const sortie = new Uint8Array(Math.floor(s.length * 3 / 4));
    let acc = 0, nbits = 0, n = 0;
    for (const c of s) {
      const v = VALEUR.get(c);
      if (v === undefined) throw new Error('base64 invalide');
      acc = (acc << 6) | v;
      nbits += 6;
      if (nbits >= 8) { nbits -= 8; sortie[n++] = (acc >> nbits) & 0xff; }
      acc &= (1 << nbits) - 1;
    }
    return sortie.subarray(0, n);
  }

  function texteVersBase64(t) {
    return octetsVersBase64(new TextEncoder().encode(String(t)));
  }

  function base64VersTexte(t) {
    return new TextDecoder('utf-8').decode(base64VersOctets(t));
  }

  // L'adresse devant le fragment : la copie web publique dans l'application de bureau et hors
  // http(s) ; ailleurs la page elle-même, sans sa requête.
  function baseLien(adresse, natif) {
    const hote = global.ORDALIS_COPIE_WEB || ADRESSE_COPIE_WEB;
    if (natif || !adresse || !/^https?:$/.test(adresse.protocol)) return hote + CHEMIN_COPIE_WEB;
    return adresse.origin + adresse.pathname;
  }

  // Le lien d'un état : la forme compressée quand elle est strictement plus courte.
  function lienDeEtat(etat, base) {
    const json = JSON.stringify(etat);
    const clair = texteVersBase64(json);
    const z = octetsVersBase64(compresser(json));
    return base + (z.length < clair.length ? '#z=' + z : '#d=' + clair);
  }

  // Le message de refus d'un lien trop long, ou le texte vide.
  function refusLongueur(lien) {
    if (lien.length <= LIEN_MAX) return '';
    const ko = Math.round(lien.length / 1024 * 10) / 10;
    return 'Dossier trop volumineux pour un lien (' + String(ko) + ' ko) — enregistrez plutôt un fichier.';
  }

  // L'objet porté par un fragment « #z= » ou « #d= » ; null pour tout autre fragment, trop long ou
  // illisible (jamais d'exception).
  function etatDuHash(hash) {
    const h = String(hash || '');
    if (h.length > LIEN_MAX) return null;
    try {
      if (h.startsWith('#z=')) return JSON.parse(decompresser(base64VersOctets(h.slice(3))));
      if (h.startsWith('#d=')) return JSON.parse(base64VersTexte(h.slice(3)));
    } catch (e) {
      return null;
    }
    return null;
  }

  Object.assign(Q, {
    LIEN_MAX, SORTIE_MAX, ADRESSE_COPIE_WEB, compresser, decompresser, octetsVersBase64,
    base64VersOctets, texteVersBase64, base64VersTexte, baseLien, lienDeEtat, refusLongueur, etatDuHash,
  });
})(typeof window !== 'undefined' ? window : globalThis);
