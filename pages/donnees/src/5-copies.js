// Les copies de sécurité (application seulement) : le paquet de sauvegarde, proteger et ouvrir du
// coffre, la reprise d'un magasin perdu, les copies automatiques, window.ordalisDonnees.
const EXCLUES = new Set(['sj_ai_keys', 'ordalis_derniere_sauvegarde', 'ordalis_auto_derniere', 'ordalis_maj_verifiee', REPERE_MDP]);
const PRINCIPAUX = ['droit_flashcards', 'droit_fiches_arret', 'droit_codes', 'attendu-cubes-v1', 'sj-profiles', 'quantieme_agenda'];
const PERIODE_COPIE = 6 * 3600 * 1000;
const AVANCE_TOLEREE = 5 * 60 * 1000;
const PREMIERE_COPIE = 20000, INTERVALLE_COPIE = 30 * 60 * 1000;
const TEXTE_REPRISE = 'Vos données ont été retrouvées.\n\nLe stockage de l’application était vide ; ' +
  'Ordalis a remis en place sa dernière copie de sécurité.';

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

// instantane() : promesse du membre localStorage d'un paquet, sans les clés exclues. Les grandes
// valeurs se lisent une à une auprès du magasin : la page reprend la main entre deux.
async function instantane() {
  const r = {};
  let lus = 0;
  for (const k of cles(ls)) {
    if (EXCLUES.has(k)) continue;
    const v = ls.getItem(k);
    r[k] = v;
    lus += v ? v.length : 0;
    if (lus >= TRANCHE_TEXTE) { lus = 0; await souffler(); }
  }
  return r;
}
// Un membre écrit clé par clé : un objet ordinaire sans toJSON.
function ouvert(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v) && typeof v.toJSON !== 'function';
}
// La place que prend le JSON d'un paquet quand ses textes sont en ASCII sans rien à échapper (le
// cas des pièces en data URL, qui font les grandes copies) : l'écrivain n'a alors pas à grandir.
function taillePrevue(objet) {
  let n = 2;
  for (const [k, v] of Object.entries(objet)) {
    n += k.length + 6;
    if (typeof v === 'string') n += v.length;
    else if (ouvert(v)) n += taillePrevue(v);
  }
  return n;
}
// octets(objet, f) : écrit dans le fabricant f l'UTF-8 de JSON.stringify(objet), octet pour octet.
// Le JSON se fait membre à membre (et clé par clé dans les membres objets, comme localStorage et
// pieces), dans l'ordre de JSON.stringify ; f encode par tranches et la page reprend la main entre
// deux : une copie de 50 Mo ne la fige pas.
async function octets(objet, f) {
  f.reserver(taillePrevue(objet));
  const membres = async (o, dedans) => {
    let premier = true;
    for (const [k, v] of Object.entries(o)) {
      const avant = (premier ? '' : ',') + JSON.stringify(k) + ':';
      if (!dedans && ouvert(v)) {
        await f.ecrire(avant + '{');
        await membres(v, true);
        await f.ecrire('}');
      } else if (typeof v === 'string') {
        await f.ecrire(avant);
        await f.chaine(v);
      } else {
        const j = JSON.stringify(v);
        if (j === undefined) continue;  // comme JSON.stringify : membre omis
        await f.ecrire(avant);
        await f.ecrire(j);
      }
      premier = false;
    }
  };
  await f.ecrire('{');
  await membres(objet, false);
  await f.ecrire('}');
}

// ---- Le fabricant du corps d'une copie : reserver(taille), ecrire(texte JSON), chaine(texte, écrit
// comme chaîne JSON), puis fermer() (promesse de { total, morceaux }) et fin() (toujours, à la fin).
// Il travaille dans le fil des copies (2-fil-copies) ; dans la page seulement quand ce fil ne
// démarre pas. ----
function fabricantLocal(mdp) {
  const e = ecrivainUtf8(), prepare = mdp ? preparerChiffrement(mdp) : null;
  return { ...e, fermer: () => corpsDeCopie(e.octets(), prepare), fin() {} };
}
// Les petits textes partent au fil groupés : un message par clé d'un grand magasin coûterait plus
// que son contenu.
const GROUPE_FIL = 1 << 16;
// Promesse du fabricant du fil, une fois le fil prêt (la clé s'y dérive déjà) ; rejette quand il ne
// démarre pas.
function ouvrirFil(mdp) {
  const fil = new Worker(SCRIPT_DONNEES);
  const attentes = [];
  let panne = null;
  const demander = message => new Promise((resolve, reject) => {
    if (panne) { reject(panne); return; }
    attentes.push({ resolve, reject });
    fil.postMessage(message);
  });
  fil.onmessage = ({ data }) => {
    const a = attentes.shift();
    if (a) data.erreur === undefined ? a.resolve(data) : a.reject(new Error(data.erreur));
  };
  fil.onerror = ev => {
    if (ev && typeof ev.preventDefault === 'function') ev.preventDefault();
    panne = new Error('fil des copies arrêté' + (ev && ev.message ? ' : ' + ev.message : ''));
    for (const a of attentes.splice(0)) a.reject(panne);
  };
  // L'UTF-8 se fait ici, tranche par tranche, chacune dans un petit tampon transféré au fil : le
  // moteur encode plus vite des textes qu'il n'aurait pas à recopier vers le fil, et la page ne
  // tient jamais tout le corps.
  const passer = decoupeur((texte, json) => {
    const e = ecrivainUtf8(texte.length);
    e.placer(texte, json);
    const octets = e.octets();
    fil.postMessage({ ordre: 'ajouter', octets }, [octets.buffer]);
  });
  let groupe = '';
  const vider = async () => {
    const t = groupe;
    groupe = '';
    if (t) await passer(t, false);
  };
  const ecrire = async texte => {
    if (texte.length >= GROUPE_FIL) { await vider(); await passer(texte, false); return; }
    groupe += texte;
    if (groupe.length >= GROUPE_FIL) await vider();
  };
  const fabricant = {
    reserver(taille) { fil.postMessage({ ordre: 'reserver', taille }); },
    ecrire,
    async chaine(v) {
      if (v.length < GROUPE_FIL) { await ecrire(JSON.stringify(v)); return; }
      await ecrire('"');
      await vider();
      await passer(v, true);
      await ecrire('"');
    },
    async fermer() {
      await vider();
      const { total } = await demander({ ordre: 'fermer' });
      async function* morceaux() {
        // Le fil prépare le morceau suivant pendant que la page envoie celui-ci.
        let suivant = demander({ ordre: 'suivant' });
        for (;;) {
          const { morceau } = await suivant;
          if (!morceau) return;
          suivant = demander({ ordre: 'suivant' });
          suivant.catch(() => undefined);  // un envoi arrêté ne l'attend plus
          yield morceau;
        }
      }
      return { total, morceaux: morceaux() };
    },
    fin() { fil.terminate(); },
  };
  return demander({ ordre: 'ouvrir', mdp }).then(() => fabricant, e => { fil.terminate(); throw e; });
}
// Promesse d'un fabricant pour une copie, protégée quand `mdp` est donné ; ne rejette pas.
async function fabricant(mdp) {
  if (SCRIPT_DONNEES && typeof Worker === 'function') {
    try {
      return await ouvrirFil(mdp);
    } catch (e) {
      console.warn('[Ordalis] fil des copies :', (e && e.message) || e);
    }
  }
  return fabricantLocal(mdp);
}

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

// proteger(paquet) : l'enveloppe quand un mot de passe est rangé, le paquet sinon.
async function proteger(paquet) {
  const mdp = await motDePassePourCopie();
  return mdp ? chiffrer(JSON.stringify(paquet), mdp) : paquet;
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
// Le premier morceau part seul (il ouvre l'envoi chez le shell) ; ensuite deux sont en route à la
// fois, le shell remettant dans l'ordre ceux qui le dépassent. La réponse de la copie est celle du
// morceau qui l'achève.
const EN_ROUTE = 2;
async function envoyer(nom, { total, morceaux }, lieu) {
  const id = Array.from(crypto.getRandomValues(new Uint8Array(16)), o => o.toString(16).padStart(2, '0')).join('');
  let position = 0, resultat = null, envoyes = 0;
  const enRoute = [];
  const attendreUn = async () => { resultat = (await enRoute.shift()) ?? resultat; };
  for await (const m of morceaux) {
    const entetes = { 'x-nom': nom, 'x-copie': id, 'x-position': String(position) };
    if (lieu) entetes['x-lieu'] = lieu;  // réécriture d'une copie qui existe, là seulement
    position += m.length;
    if (position === total) entetes['x-total'] = String(total);
    while (enRoute.length && (envoyes === 1 || enRoute.length >= EN_ROUTE)) await attendreUn();
    const envoi = appeler('copie_ecrire', m, { headers: entetes });
    envoi.catch(() => undefined);  // attendu plus loin, dans l'ordre
    enRoute.push(envoi);
    envoyes++;
  }
  while (enRoute.length) await attendreUn();
  return resultat;
}
// Un envoi à la fois : celui qui commence abandonnerait, chez le shell, celui qui est en cours.
let envois = Promise.resolve();
function envoyerCopie(nom, corps, lieu) {
  const envoi = envois.then(() => envoyer(nom, corps, lieu));
  envois = envoi.catch(() => undefined);
  return envoi;
}

async function copierMaintenant() {
  await pret;
  if (!aDesDonnees(cles(ls))) return { ignoree: true };
  const mdp = await motDePassePourCopie();
  const fab = fabricant(mdp);  // le fil démarre et dérive la clé pendant que le paquet se lit
  try {
    const pieces = await lirePieces();
    const date = new Date().toISOString();
    const paquet = { format: 'ordalis-sauvegarde', version: 1, date, localStorage: await instantane(), pieces };
    const f = await fab;
    await octets(paquet, f);
    const resultat = await envoyerCopie('ordalis-auto-' + jour(new Date()) + '.json', await f.fermer());
    ecrireCle('ordalis_auto_derniere', date);
    return resultat;
  } finally {
    fab.then(f => f.fin());
  }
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
// Les copies d'avant gardent les données en clair, ici et dans le dossier externe. Aucune n'est
// supprimée (ce sont les points de reprise de l'utilisateur) : chacune est réécrite à sa place, sous
// son nom, par un temporaire. Avec un mot de passe des copies, toute copie en clair devient son
// enveloppe chiffrée ; sinon `transformer(paquet)` (donné par la page qui vient de poser le code d'un
// profil) y chiffre les données de ce profil et rend vrai s'il a changé quelque chose. Une copie
// illisible ou qui ne se réécrit pas est gardée telle quelle, et nommée dans le message.
// Promesse de { rechiffrees, gardees, message }, le message à montrer à l'utilisateur.
async function protegerCopiesAnciennes(transformer) {
  await pret;
  const mdp = await motDePassePourCopie();
  let rechiffrees = 0;
  const gardees = [];
  for (const externe of [false, true]) {
    const liste = await appeler('copies_lister', externe ? { externe: true } : {});
    for (const { nom } of Array.isArray(liste) ? liste : []) {
      try {
        const texte = await appeler('copie_lire', externe ? { nom, externe: true } : { nom });
        const objet = JSON.parse(texte);
        if (estChiffre(objet)) continue;
        let corps;
        if (mdp) {
          const f = await fabricant(mdp);
          try {
            await f.ecrire(texte);
            corps = await f.fermer();
          } catch (e) { f.fin(); throw e; }
          try { await envoyerCopie(nom, corps, externe ? 'externe' : 'interne'); } finally { f.fin(); }
        } else {
          if (typeof transformer !== 'function' || !(await transformer(objet))) continue;
          const f = fabricantLocal(null);
          await octets(objet, f);
          await envoyerCopie(nom, await f.fermer(), externe ? 'externe' : 'interne');
        }
        rechiffrees++;
      } catch (e) {
        console.warn('[Ordalis] copie non protégée :', nom, (e && e.message) || e);
        gardees.push((externe ? 'dossier externe : ' : '') + nom);
      }
    }
  }
  return { rechiffrees, gardees, message: texteCopiesProtegees(rechiffrees, gardees) };
}
function texteCopiesProtegees(rechiffrees, gardees) {
  const phrases = [];
  if (rechiffrees) {
    phrases.push(rechiffrees === 1 ? '1 copie de sécurité antérieure a été réécrite protégée.'
      : `${rechiffrees} copies de sécurité antérieures ont été réécrites protégées.`);
  }
  if (gardees.length) {
    phrases.push((gardees.length === 1 ? 'Cette copie n’a pas pu être réécrite et reste telle quelle : '
      : 'Ces copies n’ont pas pu être réécrites et restent telles quelles : ') + gardees.join(', ') + '.');
  }
  return phrases.length ? phrases.join(' ') : 'Aucune copie de sécurité antérieure ne contenait de données en clair.';
}

// ---- Le service publié ----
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
      ecrireCle(REPERE_MDP, '1');
      return protegerCopiesAnciennes();
    },
    retirer: async () => {
      await appeler('secret_ecrire', { compte: 'mdp-copies', valeur: '' });
      try { ls.removeItem(REPERE_MDP); } catch (e) { /* le repère reste : aucune copie en clair sans trousseau */ }
    },
  },
};

