// ======================================================================================
// Façade du magasin : window.localStorage synchrone sur le schéma ordalis-data. Laisse à la suite
// ls (le stockage à utiliser), vrai (celui du moteur), magasinNeuf (vrai quand ce chargement a fait
// l'import du premier lancement) et invoke (le pont).
// ======================================================================================

const natif = global.ordalisNatif;
if (!natif || typeof natif.invoke !== 'function') return;  // édition web : la suite ne tourne pas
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
const ENTETE_JETON = 'X-Ordalis-Jeton';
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

// Le jeton arrive avec la réponse à `all` (en-tête ENTETE_JETON) : pas de requête de plus au
// chargement de chaque page.
function ecouterDepart(jeton) {
  const canal = global.webkit && global.webkit.messageHandlers && global.webkit.messageHandlers.ordalisMagasin;
  if (!canal || typeof global.addEventListener !== 'function' || !jeton) return;
  const postMessage = canal.postMessage;
  depart.canal = { postMessage: (m) => postMessage.call(canal, m) };
  depart.jeton = jeton;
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
    const reponseTout = xhr('GET', 'all');
    const tout = JSON.parse(reponseTout.responseText);
    if (tout === null || typeof tout !== 'object' || Array.isArray(tout)) throw new Error('magasin : réponse illisible');
    // L'ordre d'énumération du moteur : clés d'index de tableau d'abord, puis ordre de la réponse.
    const cache = new Map();
    for (const k of Object.keys(tout)) cache.set(k, tout[k]);
    try { ecouterDepart(reponseTout.getResponseHeader(ENTETE_JETON)); } catch (e) { console.warn('[Ordalis] écritures de départ indisponibles :', e); }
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
