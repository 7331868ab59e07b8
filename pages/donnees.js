// donnees.js — les données des pages dans l'application de bureau. Premier script de chaque page,
// chargé sans defer juste après la déclaration du jeu de caractères.
// Publie : window.ordalisStockage ({ actif: true } une fois la façade en place) ; les copies de
// sécurité publient window.ordalisCoffre (toutes éditions), ordalisCles, ordalisDonnees, ordalisMaj.
// Dans l'édition web (pas de window.ordalisNatif.invoke), rien n'est remplacé et le script s'arrête
// au garde.
// Partagé avec la suite du fichier : ls (le stockage à utiliser), vrai (celui du moteur),
// magasinNeuf (vrai quand ce chargement a fait l'import du premier lancement), invoke (le pont).
(function (global) {
  'use strict';

  // ======================================================================================
  // Façade du magasin : window.localStorage synchrone sur le schéma ordalis-data.
  // ======================================================================================

  const natif = global.ordalisNatif;
  if (!natif || typeof natif.invoke !== 'function') { coffreDeBase(); return; }
  const invoke = natif.invoke.bind(natif);

  let vrai = null;
  try { vrai = global.localStorage; } catch (e) { /* stockage du moteur refusé : l'import sera vide */ }
  let ls = vrai;
  let magasinNeuf = false;

  const BASE = String(global.navigator && global.navigator.userAgent).indexOf('Windows') >= 0
    ? 'http://ordalis-data.localhost/' : 'ordalis-data://localhost/';
  const enc = encodeURIComponent;
  const INDISPONIBLE = 'Le stockage de l’application est indisponible.';
  const CLE_MAX = 299;  // octets UTF-8, comme le magasin les compte
  const API = ['getItem', 'setItem', 'removeItem', 'clear', 'key'];

  // Une requête synchrone ; une réponse autre que 200 ou 404 est une erreur « magasin <statut> ».
  // Un échec de transport fait lever send() lui-même.
  function xhr(methode, chemin, corps) {
    const r = new global.XMLHttpRequest();
    r.open(methode, BASE + chemin, false);
    r.send(corps === undefined ? null : corps);
    if (r.status !== 200 && r.status !== 404) {
      const e = new Error('magasin ' + r.status);
      e.statutMagasin = r.status;
      throw e;
    }
    suivreDisque(r);
    return r;
  }

  // ---- Le disque qui refuse : le magasin garde la valeur en mémoire et réessaie, mais tant que
  // sa dernière sauvegarde a échoué chaque réponse porte l'en-tête ci-dessous, et l'utilisateur
  // doit le savoir avant de fermer. ----
  const ENTETE_DISQUE = 'X-Ordalis-Enregistrement';
  const TEXTE_DISQUE = 'Enregistrement impossible : disque plein ou en lecture seule. Vos dernières ' +
    'modifications sont gardées en mémoire et Ordalis réessaie. Libérez de la place ou vérifiez les droits ' +
    'du dossier, et ne fermez pas Ordalis tant que cet avertissement est affiché.';
  const disque = { motif: null, verification: null };

  function suivreDisque(r) {
    const motif = typeof r.getResponseHeader === 'function' ? r.getResponseHeader(ENTETE_DISQUE) : null;
    if ((motif || null) === disque.motif) return;
    disque.motif = motif || null;
    if (disque.motif) {
      console.warn('[Ordalis] enregistrement impossible :', disque.motif);
      verifierDisquePlusTard();  // le bandeau s'en ira de lui-même quand le disque reviendra
    }
    montrerAlerteDisque();
  }

  // Le bandeau, bâti par le DOM (aucun balisage) ; il attend le corps de la page s'il le faut.
  function montrerAlerteDisque() {
    const doc = global.document;
    if (!doc || typeof doc.getElementById !== 'function') return;
    if (!doc.body) {
      doc.addEventListener('DOMContentLoaded', montrerAlerteDisque, { once: true });
      return;
    }
    let bandeau = doc.getElementById('ordalis-alerte-disque');
    if (!disque.motif) {
      if (bandeau) bandeau.remove();
      return;
    }
    if (bandeau) return;
    bandeau = doc.createElement('div');
    bandeau.id = 'ordalis-alerte-disque';
    bandeau.setAttribute('role', 'alert');
    bandeau.textContent = TEXTE_DISQUE;
    Object.assign(bandeau.style, {
      position: 'fixed', left: '0', right: '0', top: '0', zIndex: '2147483647', padding: '10px 16px',
      background: '#9b1c1c', color: '#ffffff', font: '600 14px/1.4 system-ui, sans-serif', textAlign: 'center',
      boxShadow: '0 2px 8px rgba(0, 0, 0, .35)',
    });
    doc.body.appendChild(bandeau);
  }

  // Une écriture n'est tentée sur le disque qu'un peu plus tard : on revient demander l'état, après
  // la sauvegarde de la dernière écriture (chaque écriture repousse donc la question).
  function verifierDisquePlusTard() {
    if (typeof setTimeout !== 'function') return;
    if (disque.verification !== null) clearTimeout(disque.verification);
    disque.verification = setTimeout(() => {
      disque.verification = null;
      try { xhr('GET', 'ping'); } catch (e) { /* la prochaine requête le dira */ }
      if (disque.motif) verifierDisquePlusTard();
    }, 1500);
    if (disque.verification && typeof disque.verification.unref === 'function') disque.verification.unref();
  }

  // Le moteur refuse toute requête synchrone pendant qu'on quitte la page (beforeunload, pagehide,
  // page cachée par une navigation) : les écritures passent alors par un message au programme, que
  // le moteur délivre encore à ce moment, dans l'ordre. Le jeton prouve que le message vient d'une
  // page de l'application (seule son origine l'obtient du magasin).
  const depart = {
    canal: null,      // window.webkit.messageHandlers.ordalisMagasin, pris avant toute autre page
    jeton: null,
    enCours: 0,       // messages pas encore appliqués : tant qu'il y en a, on n'en double aucun
    quitte: false,
  };

  function bienForme(texte) {
    if (typeof texte.toWellFormed === 'function') return texte.toWellFormed();
    return texte.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
  }

  // Longueur UTF-8 de la clé ; enc lève URIError sur un surrogat isolé, comme pour la requête.
  function octetsUtf8(texte) {
    const code = enc(texte);
    return code.length - 2 * (code.split('%').length - 1);
  }

  function parMessage() {
    return depart.canal !== null && depart.jeton !== null && (depart.quitte || depart.enCours > 0);
  }

  function poster(op, k, v) {
    depart.enCours++;
    const fini = () => { depart.enCours--; };
    let envoi;
    try {
      envoi = depart.canal.postMessage({ j: depart.jeton, op: op, k: k, v: v });
    } catch (e) {
      fini();
      throw e;
    }
    Promise.resolve(envoi).then(fini, (e) => {
      fini();
      console.warn('[Ordalis] écriture de départ refusée :', op, k, e);
    });
  }

  // Une écriture du magasin (set, del, clear) : requête synchrone, ou message pendant le départ.
  function ecrire(op, k, v) {
    if (op !== 'clear') {
      const n = octetsUtf8(k);
      if (n === 0 || n > CLE_MAX) throw new Error('magasin 400');
    }
    if (parMessage()) {
      poster(op, k === undefined ? '' : k, v === undefined ? '' : bienForme(v));
      return;
    }
    const chemin = op === 'clear' ? 'clear' : op + '?k=' + enc(k);
    try {
      xhr('POST', chemin, v);
      verifierDisquePlusTard();
    } catch (e) {
      // Le magasin a répondu : c'est un vrai refus. Sinon la requête n'est pas partie.
      if (e.statutMagasin !== undefined || depart.canal === null || depart.jeton === null) throw e;
      depart.quitte = true;
      poster(op, k === undefined ? '' : k, v === undefined ? '' : bienForme(v));
    }
  }

  function ecouterDepart() {
    const canal = global.webkit && global.webkit.messageHandlers && global.webkit.messageHandlers.ordalisMagasin;
    if (!canal || typeof global.addEventListener !== 'function') return;
    const r = xhr('GET', 'jeton');
    if (r.status !== 200 || !r.responseText) return;
    const postMessage = canal.postMessage;
    depart.canal = { postMessage: (m) => postMessage.call(canal, m) };
    depart.jeton = r.responseText;
    const quitter = () => { depart.quitte = true; };
    global.addEventListener('pagehide', quitter, true);
    global.addEventListener('beforeunload', () => {
      quitter();
      // Départ annulé : la page vit encore au tour suivant et reprend les requêtes synchrones.
      setTimeout(() => { depart.quitte = false; }, 0);
    }, true);
    global.addEventListener('pageshow', () => { depart.quitte = false; }, true);
  }

  // L'import du premier lancement : tout le stockage du moteur, en textes Unicode valides (un
  // surrogat isolé, que le magasin refuserait, devient U+FFFD et la clé est signalée).
  function importer() {
    const objet = Object.create(null);
    const retouchees = [];
    const n = vrai ? vrai.length : 0;
    for (let i = 0; i < n; i++) {
      const k = vrai.key(i);
      if (k === null) continue;
      const v = vrai.getItem(k);
      const kb = bienForme(k), vb = bienForme(v === null ? '' : v);
      if (kb !== k || vb !== v) retouchees.push(kb);
      if (!(kb in objet)) objet[kb] = vb;
    }
    xhr('POST', 'import', JSON.stringify(objet));
    if (retouchees.length) {
      console.warn('[Ordalis] import : caractères invalides remplacés par U+FFFD dans', retouchees);
    }
  }

  function installerMagasin() {
    try {
      const etat = JSON.parse(xhr('GET', 'ping').responseText);
      if (etat.migre === false) {
        importer();
        magasinNeuf = true;
        try { vrai.removeItem('sj_ai_keys'); } catch (e) { /* ancienne place des clés d'IA */ }
      }
      const tout = JSON.parse(xhr('GET', 'all').responseText);
      if (tout === null || typeof tout !== 'object' || Array.isArray(tout)) throw new Error('magasin : réponse illisible');
      // L'ordre d'énumération du moteur : clés d'index de tableau d'abord, puis ordre de la réponse.
      const cache = new Map();
      for (const k of Object.keys(tout)) cache.set(k, tout[k]);
      try { ecouterDepart(); } catch (e) { console.warn('[Ordalis] écritures de départ indisponibles :', e); }
      const facade = construireFacade(cache);
      Object.defineProperty(global, 'localStorage', { configurable: true, enumerable: true, get: () => facade });
      if (global.localStorage !== facade) throw new Error('localStorage non remplaçable');
      ls = facade;
      global.ordalisStockage = { actif: true };
    } catch (e) {
      console.warn('[Ordalis] magasin de données indisponible, stockage du moteur web conservé :', e);
    }
  }

  function construireFacade(cache) {
    let cles = null;  // liste des clés pour key(i), refaite après un changement de la liste
    const api = {
      getItem(k) {
        k = String(k);
        if (!cache.has(k)) return null;
        const v = cache.get(k);
        if (v !== null) return v;
        // Valeur de plus de 200 000 octets : lue une fois, à la première demande.
        const r = xhr('GET', 'get?k=' + enc(k));
        if (r.status === 200) {
          cache.set(k, r.responseText);
          return r.responseText;
        }
        cache.delete(k);
        cles = null;
        return null;
      },
      setItem(k, v) {
        k = String(k);
        v = String(v);
        try {
          ecrire('set', k, v);
        } catch (e) {
          throw new global.DOMException(INDISPONIBLE, 'QuotaExceededError');
        }
        if (!cache.has(k)) cles = null;
        cache.set(k, v);
      },
      removeItem(k) {
        k = String(k);
        if (!cache.has(k)) return;
        ecrire('del', k);
        cache.delete(k);
        cles = null;
      },
      clear() {
        ecrire('clear');
        cache.clear();
        cles = null;
      },
      key(i) {
        const n = Math.trunc(Number(i));
        if (!(n >= 0 && n < cache.size)) return null;
        if (cles === null) cles = Array.from(cache.keys());
        return cles[n];
      },
    };
    const estApi = (p) => API.indexOf(p) >= 0;
    return new Proxy({}, {
      get(cible, p) {
        if (typeof p === 'symbol') return p === Symbol.toStringTag ? 'Storage' : undefined;
        if (estApi(p)) return api[p];
        if (p === 'length') return cache.size;
        return cache.has(p) ? api.getItem(p) : undefined;
      },
      set(cible, p, v) { api.setItem(p, v); return true; },
      deleteProperty(cible, p) { api.removeItem(p); return true; },
      has(cible, p) { return estApi(p) || p === 'length' || cache.has(p); },
      ownKeys() { return Array.from(cache.keys()); },
      getOwnPropertyDescriptor(cible, p) {
        if (typeof p !== 'string' || !cache.has(p)) return undefined;
        return { value: api.getItem(p), writable: true, enumerable: true, configurable: true };
      },
    });
  }

  installerMagasin();

  // ======================================================================================
  // Fin de la façade du magasin. Les services qui suivent se servent de ls, vrai, magasinNeuf
  // et invoke.
  // ======================================================================================

  // ======================================================================================
  // Copies de sécurité, trousseau et mise à jour.
  // Publie : window.ordalisCoffre dans toutes les éditions (estChiffre, chiffrer, dechiffrer ; le
  // garde ci-dessus l'appelle dans l'édition web) ; dans l'application, en plus : ses proteger,
  // ouvrir et protection, window.ordalisCles, window.ordalisDonnees, window.ordalisMaj, la reprise
  // d'un magasin perdu et les copies automatiques.
  // ======================================================================================

  // Le coffre de toutes les éditions : l'enveloppe chiffrée d'un paquet (PBKDF2-SHA-256 puis
  // AES-256-GCM). Publie window.ordalisCoffre et rend ses rouages à la suite de ce fichier. Tout ce
  // dont il a besoin est ici : le garde l'appelle avant que le reste du fichier n'ait tourné.
  function coffreDeBase() {
    // ---- Le paquet chiffré : PBKDF2-SHA-256 puis AES-256-GCM (toutes éditions) ----
    const ITERATIONS = 600000;
    // Un nombre d'itérations lu dans un fichier peut être démesuré et figer la page : au-delà, refus.
    const ITERATIONS_MAX = 10000000;
    const INCORRECT = 'Mot de passe incorrect.';

    // Base64 standard, avec remplissage, en octets ASCII. Encodé à la main dans un tableau d'octets : les voies par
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

    // Le chiffrement, avec les données en octets Base64 : une grosse copie évite ainsi de passer par un
    // texte de 70 Mo puis de le réencoder.
    async function chiffrerEnOctets(texte, mdp) {
      const sel = crypto.getRandomValues(new Uint8Array(16));
      const iv = crypto.getRandomValues(new Uint8Array(12));
      const cle = await deriverCle(mdp, sel, ITERATIONS);
      const chiffre = await crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, cle, new TextEncoder().encode(texte));
      const entete = {
        format: 'ordalis-sauvegarde-chiffree', version: 1, date: new Date().toISOString(), kdf: 'PBKDF2-SHA256',
        iterations: ITERATIONS, sel: new TextDecoder().decode(versBase64(sel)), iv: new TextDecoder().decode(versBase64(iv)),
      };
      return { entete, donnees: versBase64(new Uint8Array(chiffre)) };
    }
    // chiffrer(texte, mdp) : promesse de l'enveloppe ; sel et nonce neufs à chaque fois.
    async function chiffrer(texte, mdp) {
      const { entete, donnees } = await chiffrerEnOctets(texte, mdp);
      return { ...entete, donnees: new TextDecoder().decode(donnees) };
    }
    // Les octets du JSON compact de l'enveloppe, identiques à ceux de JSON.stringify : le Base64
    // n'a rien à échapper.
    function octetsEnveloppe({ entete, donnees }) {
      const debut = new TextEncoder().encode(JSON.stringify({ ...entete, donnees: '' }).slice(0, -2));
      const corps = new Uint8Array(debut.length + donnees.length + 2);
      corps.set(debut);
      corps.set(donnees, debut.length);
      corps.set([34, 125], debut.length + donnees.length);  // "}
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
    return { coffre, INCORRECT, chiffrer, dechiffrer, chiffrerEnOctets, octetsEnveloppe, selDe, estChiffre };
  }

  // ---- Dans l'application seulement : le pont et la façade sont là ----
  const { coffre, INCORRECT, chiffrer, dechiffrer, chiffrerEnOctets, octetsEnveloppe, selDe, estChiffre } = coffreDeBase();
  const appeler = invoke;

  const EXCLUES = new Set(['sj_ai_keys', 'ordalis_derniere_sauvegarde', 'ordalis_auto_derniere', 'ordalis_maj_verifiee']);
  const PRINCIPAUX = ['droit_flashcards', 'droit_fiches_arret', 'droit_codes', 'attendu-cubes-v1', 'sj-profiles', 'quantieme_agenda'];
  const PERIODE_COPIE = 6 * 3600 * 1000;
  const AVANCE_TOLEREE = 5 * 60 * 1000;
  const PREMIERE_COPIE = 20000, INTERVALLE_COPIE = 30 * 60 * 1000;
  const TEXTE_REPRISE = 'Vos données ont été retrouvées.\n\nLe stockage de l’application était vide ; ' +
    'Ordalis a remis en place sa dernière copie de sécurité.';
  const TEXTE_TROUSSEAU = 'Le trousseau du système n’a pas retenu le mot de passe.';

  // Les clés du stockage, dans son ordre ; une panne arrête la liste à ce qui a été lu.
  function cles(stockage) {
    const liste = [];
    try {
      const n = stockage.length;
      for (let i = 0; i < n; i++) liste.push(stockage.key(i));
    } catch (e) { /* la liste s'arrête là */ }
    return liste;
  }
  // Vrai quand l'une des clés est un magasin principal, quelle que soit sa valeur.
  function aDesDonnees(liste) {
    return liste.some(k => typeof k === 'string' && (PRINCIPAUX.includes(k) || k.startsWith('sjp-')));
  }
  // La date locale AAAA-MM-JJ (et non toISOString, qui donne la veille à 0 h 30 à Paris).
  function jour(d) {
    return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n, i) => String(n).padStart(i ? 2 : 4, '0')).join('-');
  }
  // Une copie automatique est due quand la dernière date de six heures, n'est pas une date, ou est
  // dans le futur de plus de quelques minutes (une horloge avancée une fois bloquerait tout sinon).
  function copieDue(derniere, maintenant) {
    const t = derniere == null ? NaN : Date.parse(derniere);
    if (isNaN(t) || t > maintenant + AVANCE_TOLEREE) return true;
    return maintenant - t >= PERIODE_COPIE;
  }
  function lireCle(cle) {
    try { return ls.getItem(cle); } catch (e) { return null; }
  }
  function ecrireCle(cle, valeur) {
    try { ls.setItem(cle, valeur); } catch (e) { console.warn('[Ordalis] écriture refusée :', cle, e && e.message); }
  }

  // instantane() : le membre localStorage d'un paquet, sans les clés exclues.
  function instantane() {
    const r = {};
    for (const k of cles(ls)) if (!EXCLUES.has(k)) r[k] = ls.getItem(k);
    return r;
  }
  // octets(objet) : le corps d'une copie, l'UTF-8 du JSON compact.
  function octets(objet) { return new TextEncoder().encode(JSON.stringify(objet)); }

  function ouvrirBasePJ() {
    if (typeof global.ordalisOuvrirPJ === 'function') return Promise.resolve(global.ordalisOuvrirPJ());
    return new Promise((resolve, reject) => {
      const req = indexedDB.open('ordalis-pj', 1);
      req.onupgradeneeded = () => {
        if (!req.result.objectStoreNames.contains('pieces')) req.result.createObjectStore('pieces');
      };
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
  }
  // lirePieces() : promesse de { id: valeur } par ordre des clés ; une panne donne {}.
  function lirePieces() {
    return ouvrirBasePJ().then(base => new Promise(resolve => {
      const pieces = {};
      const curseur = base.transaction('pieces', 'readonly').objectStore('pieces').openCursor();
      curseur.onsuccess = () => {
        const c = curseur.result;
        if (!c) { resolve(pieces); return; }
        pieces[c.key] = c.value;
        c.continue();
      };
      curseur.onerror = () => resolve({});
    })).catch(() => ({}));
  }
  // rendrePieces(pieces) : ajoute les pièces absentes, sans jamais remplacer ; ne rejette jamais.
  function rendrePieces(pieces) {
    const ids = pieces && typeof pieces === 'object' ? Object.keys(pieces) : [];
    if (!ids.length) return Promise.resolve();
    return ouvrirBasePJ().then(base => new Promise(resolve => {
      const tx = base.transaction('pieces', 'readwrite');
      tx.oncomplete = tx.onerror = tx.onabort = () => resolve();
      const magasin = tx.objectStore('pieces');
      for (const id of ids) {
        const req = magasin.add(pieces[id], id);
        // Sans cela, le premier id déjà présent annulerait toute la transaction.
        req.onerror = ev => { ev.preventDefault(); ev.stopPropagation(); };
      }
    })).catch(() => undefined);
  }

  // Le mot de passe des copies : le texte, null s'il n'y en a pas ; rejette si le trousseau échoue.
  function motDePasseStrict() {
    return appeler('secret_lire', { compte: 'mdp-copies' });
  }
  function motDePasse() {
    return motDePasseStrict().catch(() => null);
  }
  // Le mot de passe pour une copie. Un trousseau en panne n'est pas « pas de mot de passe » : rien ne
  // part alors en clair, la promesse rejette.
  async function motDePassePourCopie() {
    try {
      return await motDePasseStrict();
    } catch (e) {
      throw new Error('Le trousseau du système est inaccessible : ' + ((e && e.message) || e));
    }
  }
  // proteger(paquet) : l'enveloppe quand un mot de passe est rangé, le paquet sinon.
  async function proteger(paquet) {
    const mdp = await motDePassePourCopie();
    return mdp ? chiffrer(JSON.stringify(paquet), mdp) : paquet;
  }
  // Les mêmes octets que octets(await proteger(paquet)), sans le détour par un grand texte.
  async function protegerEnOctets(paquet) {
    const mdp = await motDePassePourCopie();
    return mdp ? octetsEnveloppe(await chiffrerEnOctets(JSON.stringify(paquet), mdp)) : octets(paquet);
  }
  // ouvrir(objet, demander) : le contenu lisible d'une sauvegarde ; null si l'utilisateur renonce.
  async function ouvrir(objet, demander) {
    if (!estChiffre(objet)) return objet;
    selDe(objet.sel);  // un sel illisible rejette tout de suite, sans rien demander
    const stocke = await motDePasse();
    if (stocke) {
      try { return await dechiffrer(objet, stocke); } catch (e) {
        if (e && e.message !== INCORRECT && !(e instanceof SyntaxError)) throw e;  // sel illisible
      }
    }
    if (!demander) return null;
    let erreur;
    for (;;) {
      const mdp = await demander(erreur);
      if (mdp == null || mdp === '') return null;
      try { return await dechiffrer(objet, mdp); } catch (e) {
        if (e && e.message !== INCORRECT && !(e instanceof SyntaxError)) throw e;
        erreur = INCORRECT;
      }
    }
  }
  Object.assign(coffre, { proteger, ouvrir, protection: { motDePasse } });

  // ---- La reprise d'un magasin perdu, depuis la copie la plus récente ----
  async function reprendre() {
    const liste = await appeler('copies_lister', {});
    if (!Array.isArray(liste) || !liste.length) return false;
    const contenu = await ouvrir(JSON.parse(await appeler('copie_lire', { nom: liste[0].nom })), null);
    // Une copie de sécurité n'est reprise que sous son propre format.
    if (!contenu || contenu.format !== 'ordalis-sauvegarde') return false;
    const donnees = contenu.localStorage;
    if (!donnees || typeof donnees !== 'object' || !aDesDonnees(Object.keys(donnees))) return false;
    await rendrePieces(contenu.pieces);
    for (const k of Object.keys(donnees)) {
      try { ls.setItem(k, donnees[k]); } catch (e) { /* la clé suivante */ }
    }
    // La page rechargée ne doit pas écraser la copie source par une copie peut-être partielle.
    ecrireCle('ordalis_auto_derniere', new Date().toISOString());
    try { sessionStorage.setItem('ordalis_reprise_faite', '1'); } catch (e) { /* ignoré */ }
    alert(TEXTE_REPRISE);
    location.reload();
    return true;
  }
  let repriseFaite = null;
  try { repriseFaite = sessionStorage.getItem('ordalis_reprise_faite'); } catch (e) { /* pas faite */ }
  const pret = magasinNeuf && !aDesDonnees(cles(ls)) && repriseFaite === null
    ? new Promise(resolve => {
      // Après une reprise la page se recharge : la promesse ne se règle jamais, aucune copie ne part.
      reprendre().then(fait => { if (!fait) resolve(); },
        e => { console.warn('[Ordalis] reprise :', (e && e.message) || e); resolve(); });
    })
    : Promise.resolve();

  // ---- Les copies ----
  async function copierMaintenant() {
    await pret;
    if (!aDesDonnees(cles(ls))) return { ignoree: true };
    const pieces = await lirePieces();
    const paquet = { format: 'ordalis-sauvegarde', version: 1, date: new Date().toISOString(), localStorage: instantane(), pieces };
    const corps = await protegerEnOctets(paquet);
    const nom = 'ordalis-auto-' + jour(new Date()) + '.json';
    const resultat = await appeler('copie_ecrire', corps, { headers: { 'x-nom': nom } });
    ecrireCle('ordalis_auto_derniere', paquet.date);
    return resultat;
  }
  function copieAuto() {
    if (!copieDue(lireCle('ordalis_auto_derniere'), Date.now())) return;
    copierMaintenant().catch(e => console.warn('[Ordalis] copie de sécurité :', (e && e.message) || e));
  }
  // Sous Node (les essais qui chargent ce script), les minuteries ne doivent pas retenir le processus.
  for (const m of [setTimeout(copieAuto, PREMIERE_COPIE), setInterval(copieAuto, INTERVALLE_COPIE)]) {
    if (m && typeof m.unref === 'function') m.unref();
  }

  // ---- Après la pose d'une protection (mot de passe des copies, code d'un profil) ----
  // Les copies d'avant gardent les données en clair, ici et dans le dossier externe. Avec un mot de
  // passe des copies, celles de Sauvegardes sont réécrites chiffrées (sous leur nom, donc aussi dans
  // le dossier externe) ; puis une copie protégée du jour est faite, et toute copie encore en clair
  // est supprimée des deux dossiers. Promesse de { rechiffrees, retirees, message }, le message à
  // montrer à l'utilisateur.
  async function protegerCopiesAnciennes() {
    await pret;
    const mdp = await motDePassePourCopie();
    const nomDuJour = 'ordalis-auto-' + jour(new Date()) + '.json';
    let rechiffrees = 0;
    if (mdp) {
      const liste = await appeler('copies_lister', {});
      for (const { nom } of Array.isArray(liste) ? liste : []) {
        if (nom === nomDuJour) continue;
        const texte = await appeler('copie_lire', { nom });
        let objet = null;
        try { objet = JSON.parse(texte); } catch (e) { continue; }  // illisible : retirée plus bas
        if (estChiffre(objet)) continue;
        await appeler('copie_ecrire', octetsEnveloppe(await chiffrerEnOctets(texte, mdp)), { headers: { 'x-nom': nom } });
        rechiffrees++;
      }
    }
    // Sans données, aucune copie neuve : les anciennes restent la seule reprise possible.
    const faite = await copierMaintenant();
    if (faite && faite.ignoree) return { rechiffrees, retirees: 0, message: texteCopiesProtegees(rechiffrees, 0) };
    const r = await appeler('copies_claires_retirer', { garder: nomDuJour });
    const retirees = (Number(r && r.interne) || 0) + (Number(r && r.externe) || 0);
    return { rechiffrees, retirees, message: texteCopiesProtegees(rechiffrees, retirees) };
  }
  function texteCopiesProtegees(rechiffrees, retirees) {
    const phrases = [];
    if (rechiffrees) {
      phrases.push(rechiffrees === 1 ? '1 copie de sécurité antérieure a été chiffrée.'
        : `${rechiffrees} copies de sécurité antérieures ont été chiffrées.`);
    }
    if (retirees) {
      phrases.push((retirees === 1 ? '1 copie de sécurité antérieure contenait' : `${retirees} copies de sécurité antérieures contenaient`) +
        ' des données en clair : une copie protégée vient d’être faite, puis ' + (retirees === 1 ? 'elle a été supprimée.' : 'elles ont été supprimées.'));
    }
    return phrases.length ? phrases.join(' ') : 'Aucune copie de sécurité antérieure ne contenait de données en clair.';
  }

  // ---- Les services publiés ----
  global.ordalisCles = {
    lire: () => appeler('secret_lire', { compte: 'cles-ia' }).then(t => (t == null || t === '' ? {} : JSON.parse(t))),
    ecrire: objet => appeler('secret_ecrire', { compte: 'cles-ia', valeur: JSON.stringify(objet == null ? {} : objet) }),
  };

  global.ordalisDonnees = {
    copierMaintenant,
    copies: () => appeler('copies_lister', {}),
    lireCopie: nom => appeler('copie_lire', { nom }).then(t => JSON.parse(t)),
    dossier: () => appeler('dossier_externe', {}),
    choisirDossier: () => appeler('dossier_externe_choisir', {}),
    oublierDossier: () => appeler('dossier_externe_oublier', {}),
    montrer: () => appeler('copies_montrer', {}),
    derniere: () => lireCle('ordalis_auto_derniere'),
    protegerCopiesAnciennes,
    viderAncienStockage: () => { try { vrai.clear(); } catch (e) { /* ignoré */ } },
    protection: {
      motDePasse,
      active: () => motDePasse().then(m => !!m),
      // Promesse du bilan des copies d'avant (voir protegerCopiesAnciennes), dont le message est à
      // montrer à l'utilisateur.
      activer: async mdp => {
        await appeler('secret_ecrire', { compte: 'mdp-copies', valeur: mdp });
        if ((await appeler('secret_lire', { compte: 'mdp-copies' })) !== mdp) throw new Error(TEXTE_TROUSSEAU);
        return protegerCopiesAnciennes();
      },
      retirer: () => appeler('secret_ecrire', { compte: 'mdp-copies', valeur: '' }),
    },
  };

  // Les textes des dialogues de la recherche de mise à jour.
  function texteNouvelle(r) {
    let t = `Ordalis ${r.derniere} est disponible (vous avez la ${r.courante}).`;
    if (Array.isArray(r.nouveautes) && r.nouveautes.length) t += '\n\nNouveautés :\n• ' + r.nouveautes.join('\n• ');
    return t + '\n\nOuvrir la page de téléchargement ?';
  }
  const TEXTE_ECHEC_MAJ = 'La recherche de mise à jour a échoué.\n\nVérifiez votre connexion à Internet, puis réessayez.';

  global.ordalisMaj = async function ordalisMaj(manuel) {
    if (!(await appeler('maj_active', {}))) return null;
    let r;
    try {
      r = await appeler('maj_verifier', {});
    } catch (e) {
      if (manuel) alert(TEXTE_ECHEC_MAJ);
      throw e;
    }
    ecrireCle('ordalis_maj_verifiee', jour(new Date()));
    if (manuel) {
      if (r.nouvelle) {
        if (confirm(texteNouvelle(r))) appeler('ouvrir_lien', { url: r.lien }).catch(() => {});
      } else {
        alert(`Ordalis est à jour.\n\nVous avez la version ${r.courante}, la plus récente.`);
      }
    }
    return r;
  };

  // ======================================================================================
  // Fin des copies de sécurité, du trousseau et de la mise à jour.
  // ======================================================================================
})(typeof window !== 'undefined' ? window : globalThis);
