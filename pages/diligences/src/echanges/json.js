// Sauvegarde JSON du profil ouvert et import JSON (sauvegarde à restaurer, ou lot extrait par une IA
// à ajouter). Le fichier importé vient de dehors : il est lu, vérifié et remis en forme AVANT de
// toucher à DB ; un fichier refusé ne change rien et dit pourquoi.
// sjEchanges : aides _ech… des échanges partagées entre leurs fragments.
// Publie : sjLireJSON, sjTypeDeListe, sjDeciderImport, sjValiderSauvegarde, sjAjouterLot,
//   sjRestaurerSauvegarde, sjContenuSauvegarde, sjExporterJSON, sjRefSure, sjVerifierDates.
// Interne : sjConfirmerImport, _processImportPayload, _pendingImport.
// Attend : CNT, DB, goPage, persist, pfDataKey, pjStash, PJStore, SJ_PROMPTS, sjAuDemarrage, sjCadre,
// sjChiffrerAvec, sjDateReelle, sjDbWithPj, sjEchanges, sjHeureReelle, sjIso, sjNormalize, sjProfils,
// sjRead, sjRefSuivante, sjSyncCounters, sjTelecharger, sjTyperImport, toast.
'use strict';
const { _pfTrouver, _sjBaseConnue, _sjCleDe, _sjEnchainer } = sjProfils;
const { _sjRedessinerRegistres } = sjCadre;

let _pendingImport = null;

const _ECH_REGISTRES = ['soc', 'ctr', 'lit', 'cons'];

// Valeurs par défaut d'un enregistrement venu d'un import JSON (un texte vide les prend aussi).
const _ECH_DEFAUTS_JSON = {
  soc: { pays: 'France', stat: 'Active' },
  ctr: { stat: 'En cours' },
  lit: { niv: 'Modere', stat: 'Actif' },
  cons: { pri: 'Normale', stat: 'En cours' },
};

function _echEstObjet(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// Copie des propriétés propres, sans « __proto__ » : une clé de ce nom, lue dans un fichier, ne doit
// jamais changer le prototype d'un enregistrement.
function _echCopier(source, cible) {
  const r = cible || {};
  Object.keys(source).forEach((k) => { if (k !== '__proto__') r[k] = source[k]; });
  return r;
}

// Une référence venue de dehors n'est gardée que si elle reste une simple étiquette : elle finit dans
// des liens, des épingles et des actions écrites en texte, et son dernier nombre règle les compteurs
// (au-delà de neuf chiffres, le compteur ne saurait plus faire de référence unique).
function sjRefSure(ref) {
  if (typeof ref === 'number' && Number.isInteger(ref) && ref >= 0) ref = String(ref);
  if (typeof ref !== 'string') return '';
  const r = ref.trim();
  if (!r || r.length > 60) return '';
  if (/[\u0000-\u001f\u007f'"(),;<>`\\]/.test(r)) return '';
  if (/\d{10,}/.test(r)) return '';
  return r;
}

// Étiquettes : une liste de textes ; un texte est coupé sur « ; » et « , ».
function _echTags(v) {
  if (Array.isArray(v)) return v.filter((t) => t !== null && t !== undefined && typeof t !== 'object').map(String);
  if (v === null || v === undefined || v === '') return [];
  return String(v).split(/[;,]/).map((t) => t.trim()).filter(Boolean);
}

function _echObjets(liste) {
  return Array.isArray(liste) ? liste.filter(_echEstObjet) : [];
}

// Un litige venu de dehors reçoit des listes là où la page en attend (chronologie, checklist, pièces).
function _echReparerLitige(l) {
  l.events = _echObjets(l.events);
  l.checks = _echObjets(l.checks);
  if ('attachments' in l) l.attachments = _echObjets(l.attachments);
  l.events.forEach((e) => { if ('attachments' in e) e.attachments = _echObjets(e.attachments); });
  return l;
}

// Champs de date de chaque registre. Une échéance fausse ou un texte à la place d'une date ferait un
// calcul faux ou du balisage venu de dehors : l'import qui en porte une est refusé, rien ne change.
const _ECH_DATES = { ctr: ['debut', 'fin'], lit: ['date', 'date_dec', 'aud'], cons: ['date'] };
const _ECH_NOMS = { soc: 'société', ctr: 'contrat', lit: 'litige', cons: 'consultation' };

function _echVide(v) { return v === undefined || v === null || v === ''; }

function _echRefuserDate(ou, champ) {
  throw new Error('date non valide (' + ou + ', champ « ' + champ + ' ») : une date réelle AAAA-MM-JJ est attendue');
}

// JJ/MM/AAAA[ HH:MM…] d'un horodatage d'historique ou de note.
function _echHorodatageReel(v) {
  const m = typeof v === 'string' ? /^(\d{2})\/(\d{2})\/(\d{4})(\D|$)/.exec(v) : null;
  return !!m && sjDateReelle(m[3] + '-' + m[2] + '-' + m[1]);
}

// Un horodatage (pièce jointe, historique) n'est qu'un repère : faux, il est effacé plutôt que de
// faire refuser tout le fichier.
function _echEffacerSiFaux(o, champ, reel) {
  if (_echEstObjet(o) && !_echVide(o[champ]) && !reel(o[champ])) o[champ] = '';
}

// Vérifie les dates d'un enregistrement importé (registre, enregistrement, « contrat n° 3 »).
function sjVerifierDates(registre, rec, ou) {
  (_ECH_DATES[registre] || []).forEach((k) => {
    if (!_echVide(rec[k]) && !sjDateReelle(rec[k])) _echRefuserDate(ou, k);
  });
  if (registre !== 'lit') return rec;
  if (!_echVide(rec.aud_heure) && !sjHeureReelle(rec.aud_heure)) {
    throw new Error('heure non valide (' + ou + ', champ « aud_heure ») : une heure HH:MM est attendue');
  }
  const liste = (v) => (Array.isArray(v) ? v.filter(_echEstObjet) : []);
  liste(rec.events).forEach((e, i) => {
    if (!_echVide(e.date) && !sjDateReelle(e.date)) _echRefuserDate(ou + ', événement n° ' + (i + 1), 'date');
    liste(e.attachments).forEach((pj) => _echEffacerSiFaux(pj, 'date', sjDateReelle));
  });
  liste(rec.temps).forEach((t, i) => {
    if (!_echVide(t.date) && !sjDateReelle(t.date)) _echRefuserDate(ou + ', temps n° ' + (i + 1), 'date');
  });
  liste(rec.attachments).forEach((pj) => _echEffacerSiFaux(pj, 'date', sjDateReelle));
  liste(rec.hist).forEach((h) => _echEffacerSiFaux(h, 'date', _echHorodatageReel));
  return rec;
}

// Lecture tolérante d'une réponse d'IA : bloc de code, texte autour, marque d'ordre des octets.
function sjLireJSON(texte) {
  let t = String(texte === null || texte === undefined ? '' : texte);
  if (t.charCodeAt(0) === 0xFEFF) t = t.slice(1);
  t = t.trim();
  const bloc = /```(?:json)?([\s\S]*?)```/i.exec(t);
  if (bloc) t = bloc[1].trim();
  if (t[0] !== '[' && t[0] !== '{') {
    const debut = t.search(/[[{]/);
    const fin = Math.max(t.lastIndexOf(']'), t.lastIndexOf('}'));
    if (debut >= 0 && fin > debut) t = t.slice(debut, fin + 1);
  }
  try {
    return JSON.parse(t);
  } catch (e) {
    throw new Error('aucun JSON lisible : collez toute la réponse de l’IA');
  }
}

function sjTypeDeListe(liste) {
  if (!Array.isArray(liste)) return undefined;
  const o = liste.find(_echEstObjet);
  if (!o) return undefined;
  const a = (k) => Object.prototype.hasOwnProperty.call(o, k);
  if (a('dem')) return 'cons';
  if (a('obj') || a('adv')) return 'lit';
  if (a('titre') || a('partie')) return 'ctr';
  if (a('nom') || a('siren')) return 'soc';
  return undefined;
}

function _echNombreCompteur(v) {
  const n = typeof v === 'string' && v.trim() !== '' ? Number(v) : v;
  return typeof n === 'number' && Number.isFinite(n) && n > 0 && n < 1e9 ? Math.floor(n) : 0;
}

// Sauvegarde → {db, cnt, pins} prêts à remplacer les données, ou une erreur qui dit ce qui cloche.
function sjValiderSauvegarde(valeur) {
  if (!_echEstObjet(valeur) || !_echEstObjet(valeur.db)) {
    throw new Error('sauvegarde illisible : « db » n’est pas un objet');
  }
  const db = _echCopier(valeur.db);
  _ECH_REGISTRES.forEach((r) => {
    if (db[r] === undefined || db[r] === null) db[r] = [];
    if (!Array.isArray(db[r])) throw new Error('sauvegarde illisible : « ' + r + ' » n’est pas une liste');
    db[r] = db[r].filter(_echEstObjet).map((x, i) => {
      const rec = sjVerifierDates(r, _echCopier(x), _ECH_NOMS[r] + ' n° ' + (i + 1));
      const ref = sjRefSure(rec.ref);
      if (rec.ref !== undefined && ref !== rec.ref) rec.ref = ref;
      if ('tags' in rec) rec.tags = _echTags(rec.tags);
      return r === 'lit' ? _echReparerLitige(rec) : rec;
    });
  });
  const brut = _echEstObjet(valeur.cnt) ? valeur.cnt : {};
  const cnt = {};
  ['s', 'c', 'l', 'k'].forEach((k) => { cnt[k] = _echNombreCompteur(brut[k]) || (k === 'l' ? 100 : 1); });
  if (Array.isArray(db._journal)) db._journal.forEach((e) => _echEffacerSiFaux(e, 'time', sjDateReelle));
  if (Array.isArray(db._notes)) db._notes.forEach((n) => _echEffacerSiFaux(n, 'time', _echHorodatageReel));
  const pins = Array.isArray(valeur.pins) ? valeur.pins.map(sjRefSure).filter(Boolean) : null;
  return { db, cnt, pins };
}

function _echCompte(n, mot) { return n + ' ' + mot; }

// Décision d'import, sans toucher à la page : {mode, ..., resume} ou une erreur au texte affichable.
function sjDeciderImport(valeur, source) {
  let v = valeur;
  if (Array.isArray(v)) {
    const type = sjTypeDeListe(v);
    if (!type) throw new Error('liste non reconnue (ni sociétés, ni contrats, ni litiges)');
    v = { [type]: v };
  }
  if (!_echEstObjet(v)) throw new Error('format non reconnu');
  v = sjTyperImport(v);
  if (v.db) {
    const sauvegarde = sjValiderSauvegarde(v);
    const d = sauvegarde.db;
    return {
      mode: 'remplacer', sauvegarde,
      resume: '📂 ' + (source || 'fichier') + ' — sauvegarde : ' + _echCompte(d.soc.length, 'société(s), ') +
        _echCompte(d.ctr.length, 'contrat(s), ') + _echCompte(d.lit.length, 'litige(s)') +
        '. Vos données actuelles seront remplacées.',
    };
  }
  if (_ECH_REGISTRES.some((r) => Array.isArray(v[r]))) {
    const lot = {};
    _ECH_REGISTRES.forEach((r) => {
      lot[r] = _echObjets(v[r]).map((x, i) => sjVerifierDates(r, _echCopier(x), _ECH_NOMS[r] + ' n° ' + (i + 1)));
    });
    const total = _ECH_REGISTRES.reduce((n, r) => n + lot[r].length, 0);
    if (!total) throw new Error('aucune donnée à importer');
    return {
      mode: 'ajouter', lot,
      resume: '📂 ' + (source || 'réponse') + ' — ' + _echCompte(lot.soc.length, 'société(s), ') +
        _echCompte(lot.ctr.length, 'contrat(s), ') + _echCompte(lot.lit.length, 'litige(s)') +
        (lot.cons.length ? ', ' + _echCompte(lot.cons.length, 'consultation(s)') : '') +
        ' seront ajoutés à vos données, numérotés à la suite des vôtres.',
    };
  }
  throw new Error('ni sauvegarde Zezevovovo, ni données de sociétés, contrats ou litiges');
}


// Ajoute au profil ouvert les enregistrements d'un lot, renumérotés à la suite, en récrivant les
// liens internes au lot (société d'un contrat, contrat d'un litige). Rend le nombre ajouté.
function sjAjouterLot(lot) {
  sjSyncCounters();
  const nouvelles = { soc: new Map(), ctr: new Map() };
  let n = 0;
  _ECH_REGISTRES.forEach((r) => {
    _echObjets(lot && lot[r]).forEach((source) => {
      const defauts = _ECH_DEFAUTS_JSON[r];
      const rec = _echCopier(source, _echCopier(defauts, { tags: [] }));
      Object.keys(defauts).forEach((k) => { if (rec[k] === '') rec[k] = defauts[k]; });
      rec.tags = _echTags(rec.tags);
      if (r === 'lit') { _echReparerLitige(rec); delete rec.analyse; }
      const apportee = typeof source.ref === 'string' || typeof source.ref === 'number' ? String(source.ref) : '';
      rec.ref = sjRefSuivante(r);
      if (apportee && nouvelles[r]) nouvelles[r].set(apportee, rec.ref);
      if (r === 'ctr' && nouvelles.soc.has(rec.soc)) rec.soc = nouvelles.soc.get(rec.soc);
      if (r === 'lit' && nouvelles.ctr.has(rec.ctr)) rec.ctr = nouvelles.ctr.get(rec.ctr);
      if (!Array.isArray(DB[r])) DB[r] = [];
      DB[r].push(rec);
      n++;
    });
  });
  sjNormalize();
  sjSyncCounters();
  return n;
}

// Identifiant neuf d'une pièce jointe (même forme que celles créées à l'ajout d'un PDF).
function _echIdPj() {
  return 'pj-' + Date.now() + '-' + Math.random().toString(36).slice(2, 8).padEnd(6, '0');
}

// Les pièces restaurées avec leur contenu reçoivent un identifiant neuf : le magasin des pièces est
// commun à tous les profils, et l'identifiant d'origine peut encore servir au profil d'où vient la
// sauvegarde (son PDF serait écrasé, ou perdrait son chiffrement).
function _echPiecesRestaurees(db) {
  const pieces = [];
  db.lit.forEach((l) => {
    [l].concat(l.events).forEach((porteur) => {
      (porteur.attachments || []).forEach((pj) => {
        if (typeof pj.data === 'string' && pj.data) pj.id = _echIdPj();
        pieces.push(pj);
      });
    });
  });
  return pieces;
}

function _echLirePins() {
  const p = sjRead(pfDataKey('sj1-pins'), []);
  return Array.isArray(p) ? p : [];
}

// La taille stockée d'une base : ses pièces jointes partent au magasin des pièces, leur contenu ne
// compte pas ; chiffrée, elle grossit d'un tiers (Base64) et de son enveloppe.
function _echTailleBase(db, chiffree) {
  const texte = JSON.stringify(db, function (k, v) {
    return k === 'data' && this && typeof this.id === 'string' && typeof v === 'string' ? undefined : v;
  });
  if (!chiffree) return texte.length;
  return Math.ceil(new TextEncoder().encode(texte).length / 3) * 4 + 64;
}

// Vrai quand le stockage peut prendre « besoin » caractères de plus : un essai écrit, puis retiré.
function _echPlaceLibre(besoin) {
  if (besoin <= 0) return true;
  const cle = 'sj-essai-place';
  try {
    localStorage.setItem(cle, 'x'.repeat(besoin));
    return true;
  } catch (e) {
    return false;
  } finally {
    try { localStorage.removeItem(cle); } catch (e) { /* jamais écrite */ }
  }
}

// Écrit plusieurs clés d'un bloc : à la première qui refuse, chacune reprend sa valeur d'avant.
function _echEcrireToutOuRien(valeurs) {
  const avant = valeurs.map(([k]) => [k, localStorage.getItem(k)]);
  const faites = [];
  try {
    valeurs.forEach(([k, v]) => { localStorage.setItem(k, v); faites.push(k); });
  } catch (e) {
    avant.filter(([k]) => faites.includes(k)).forEach(([k, v]) => {
      try { if (v === null) localStorage.removeItem(k); else localStorage.setItem(k, v); } catch (e2) {
        console.error('[SJ] ' + k + ' non remise :', e2);
      }
    });
    throw e;
  }
}

// Remplace les données du profil ouvert par une sauvegarde déjà validée, tout ou rien : la place est
// vérifiée d'abord ; la base, les compteurs et les épingles sont écrits ensemble, et à la moindre
// panne chacun reprend sa valeur d'avant (la page garde aussi l'ancienne base, les contenus PDF déjà
// rangés sont retirés). Rend une promesse de la réussite, ou rejette avec la raison.
function sjRestaurerSauvegarde(sauvegarde) {
  const pid = sjProfils._pfActive;
  if (!pid) return Promise.reject(new Error('aucun profil ouvert'));
  const profil = _pfTrouver(pid);
  const chiffree = !!(profil && profil.chiffre);
  // Les réparations travaillent sur DB et CNT : on leur prête la base restaurée, le temps d'un appel.
  const ancienDB = DB;
  const ancienCNT = CNT;
  let base;
  let cnt;
  try {
    DB = sauvegarde.db;
    CNT = sauvegarde.cnt;
    sjNormalize();
    sjSyncCounters();
  } finally {
    base = DB;
    cnt = CNT;
    DB = ancienDB;
    CNT = ancienCNT;
  }
  const cleData = 'sjp-' + pid + '-data';
  const stockee = localStorage.getItem(cleData);
  if (!_echPlaceLibre(_echTailleBase(base, chiffree) - (stockee ? stockee.length : 0))) {
    return Promise.reject(new Error('la sauvegarde ne tient pas dans le stockage de l’application'));
  }
  const pieces = _echPiecesRestaurees(base);
  const rangees = pieces.filter((pj) => typeof pj.data === 'string' && pj.data).map((pj) => pj.id);
  const ranger = rangees.length
    ? Promise.resolve().then(() => pjStash(pieces)).catch((e) => { console.warn('[SJ] PDF conservés dans la base :', e); return false; })
    : Promise.resolve(true);
  const ecrire = (texteBase) => _echEcrireToutOuRien([[cleData, texteBase], ['sjp-' + pid + '-cnt', JSON.stringify(cnt)]]
    .concat(sauvegarde.pins ? [[pfDataKey('sj1-pins'), JSON.stringify(sauvegarde.pins)]] : []));
  const enregistrer = () => {
    const texte = JSON.stringify(base);
    if (!chiffree) { ecrire(texte); return Promise.resolve(); }
    // Chiffrée : à son tour dans la file des écritures, sous la clé du profil ouvert.
    return _sjEnchainer(() => {
      const cle = _sjCleDe(pid);
      if (!cle) throw new Error('clé du profil indisponible');
      return sjChiffrerAvec(cle, texte).then((env) => ecrire(JSON.stringify(env)));
    });
  };
  return ranger.then(enregistrer).then(() => {
    DB = base;
    CNT = cnt;
    _sjBaseConnue(pid);
    return true;
  }, (e) => {
    rangees.forEach((id) => { PJStore.del(id).catch(() => {}); });
    console.error('[SJ] restauration :', e);
    throw new Error(e && e.name === 'QuotaExceededError' ? 'la sauvegarde ne tient pas dans le stockage de l’application'
      : (e && e.message) || String(e));
  });
}

function _echBandeau(resume) {
  const b = document.getElementById('import-confirm');
  if (!b) return;
  const ligne = document.getElementById('import-confirm-texte');
  if (ligne) ligne.textContent = resume || '';
  b.hidden = !resume;
  b.style.display = resume ? '' : 'none';
}

function _processImportPayload(valeur, source) {
  try {
    const decision = sjDeciderImport(valeur, source);
    _pendingImport = decision.mode === 'remplacer'
      ? { mode: 'remplacer', sauvegarde: decision.sauvegarde }
      : { mode: 'ajouter', lot: decision.lot };
    _echBandeau(decision.resume);
    return true;
  } catch (e) {
    _pendingImport = null;
    _echBandeau('');
    toast('JSON invalide : ' + (e && e.message ? e.message : String(e)), 'err');
    return false;
  }
}

// « ✓ Confirmer l'import » : l'import en attente est retiré tout de suite, ce qui rend un second
// clic sans effet.
function sjConfirmerImport() {
  const attente = _pendingImport;
  if (!attente) return Promise.resolve(false);
  _pendingImport = null;
  _echBandeau('');
  if (attente.mode === 'ajouter') {
    const n = sjAjouterLot(attente.lot);
    const zone = document.getElementById('json-paste');
    if (zone) zone.value = '';
    if (persist() === false) return Promise.resolve(false);
    _sjRedessinerRegistres({ accueil: false });
    toast('✓ ' + n + ' élément(s) ajouté(s) à vos données. Relisez-les', 'ok');
    return Promise.resolve(true);
  }
  return sjRestaurerSauvegarde(attente.sauvegarde).then(() => {
    _sjRedessinerRegistres({ accueil: false });
    goPage('dashboard');
    setTimeout(() => toast('✓ Import réussi — ' + DB.soc.length + ' soc · ' + DB.ctr.length + ' ctr · ' + DB.lit.length + ' lit', 'ok'), 250);
    return true;
  }, (e) => {
    toast('Restauration impossible : ' + _echMessage(e) + '. Vos données restent telles qu’elles étaient.', 'err');
    return false;
  });
}

function sjAnnulerImport() {
  _pendingImport = null;
  _echBandeau('');
}

// Téléchargement d'un texte (sjTelecharger) : rend la promesse de true/false du fichier écrit.
function _echTelecharger(nom, contenu, type) {
  return sjTelecharger(nom, contenu, type);
}

function sjContenuSauvegarde(base, cnt, pins, maintenant) {
  return { db: base, cnt, pins: Array.isArray(pins) ? pins : [], exported: maintenant.toISOString() };
}

function sjExporterJSON() {
  return Promise.resolve().then(() => sjDbWithPj(DB)).then((base) => {
    const maintenant = new Date();
    const texte = JSON.stringify(sjContenuSauvegarde(base, CNT, _echLirePins(), maintenant), null, 2);
    return _echTelecharger('diligences-sauvegarde-' + sjIso(maintenant) + '.json', texte, 'application/json');
  }).then((ok) => {
    if (ok) toast('Sauvegarde JSON exportée avec succès', 'ok');
    return ok;
  }, (e) => {
    console.warn('[SJ] export JSON :', e);
    toast('Export impossible : ' + (e && e.message ? e.message : String(e)), 'err');
    return false;
  });
}

// Branche un écouteur sur un élément de la page quand il existe (les essais Node n'en ont pas).
function _echSur(id, type, fn) {
  const el = document.getElementById(id);
  if (el) el.addEventListener(type, fn);
  return el;
}

// Copie dans le presse-papiers : l'API asynchrone dans un contexte sûr, sinon une zone de texte
// cachée et la commande de copie. Rend une promesse qui échoue quand rien n'a été copié.
function _echCopierTexte(texte) {
  if (window.isSecureContext && navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
    return navigator.clipboard.writeText(texte);
  }
  return new Promise((resolve, reject) => {
    const zone = document.createElement('textarea');
    zone.value = texte;
    zone.setAttribute('readonly', '');
    zone.style.position = 'fixed';
    zone.style.opacity = '0';
    document.body.appendChild(zone);
    zone.select();
    let ok = false;
    try { ok = document.execCommand('copy'); } catch (e) { ok = false; }
    zone.remove();
    if (ok) resolve(); else reject(new Error('copie refusée'));
  });
}

function _echMessage(e) { return e && e.message ? e.message : String(e); }

// Un fichier JSON déposé ou choisi : lu comme texte, lu avec tolérance, puis proposé à l'import.
function _echImporterFichierJSON(file) {
  if (!file) return Promise.resolve(false);
  const lire = typeof file.text === 'function' ? Promise.resolve().then(() => file.text())
    : new Promise((resolve, reject) => {
      const r = new FileReader();
      r.onload = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.readAsText(file);
    });
  return lire.then((texte) => {
    let valeur;
    try { valeur = sjLireJSON(texte); } catch (e) {
      _pendingImport = null;
      _echBandeau('');
      toast('JSON invalide : ' + _echMessage(e), 'err');
      return false;
    }
    return _processImportPayload(valeur, file.name);
  }, () => { toast('Erreur de lecture du fichier', 'err'); return false; });
}

function sjVerifierReponseIA() {
  const zone = document.getElementById('json-paste');
  if (!zone) return false;
  if (!zone.value.trim()) { zone.focus(); return false; }
  let valeur;
  try { valeur = sjLireJSON(zone.value); } catch (e) {
    _pendingImport = null;
    _echBandeau('');
    toast('Réponse illisible : ' + _echMessage(e), 'err');
    return false;
  }
  return _processImportPayload(valeur, 'réponse collée');
}

function sjCopierPromptIA() {
  const texte = SJ_PROMPTS.all;
  const copie = texte ? _echCopierTexte(texte) : Promise.reject(new Error('prompt absent'));
  return copie.then(() => {
    const bloc = document.getElementById('json-paste-bloc');
    if (bloc) bloc.open = true;
    toast('Prompt copié : donnez-le à une IA avec votre document, puis collez sa réponse ici', 'ok');
    return true;
  }, () => {
    toast('Copie impossible : copiez le prompt « Tout en un » plus bas', 'err');
    return false;
  });
}

// Zone de dépôt : un clic ouvre le sélecteur ; le compteur d'entrées et de sorties garde la marque
// pendant qu'on survole ses enfants.
function _echZoneDepot(zoneId, fichierId, surFichier, nomValide) {
  const zone = document.getElementById(zoneId);
  const choix = document.getElementById(fichierId);
  if (!zone || !choix) return;
  let dedans = 0;
  zone.addEventListener('click', () => choix.click());
  zone.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); choix.click(); }
  });
  zone.addEventListener('dragenter', (e) => { e.preventDefault(); dedans++; zone.classList.add('drag-active'); });
  zone.addEventListener('dragover', (e) => { e.preventDefault(); });
  zone.addEventListener('dragleave', () => { dedans = Math.max(0, dedans - 1); if (!dedans) zone.classList.remove('drag-active'); });
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    dedans = 0;
    zone.classList.remove('drag-active');
    const f = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!f) return;
    if (nomValide && !nomValide(f)) return;
    surFichier(f);
  });
  choix.addEventListener('change', () => {
    const f = choix.files && choix.files[0];
    choix.value = '';
    if (f) surFichier(f);
  });
}

sjAuDemarrage(function () {
  _echZoneDepot('json-dropzone', 'json-file', _echImporterFichierJSON, (f) => {
    if (/\.json$/i.test(f.name || '')) return true;
    toast('Fichier .json requis', 'err');
    return false;
  });
  _echSur('btn-export-json', 'click', () => sjExporterJSON());
  _echSur('btn-json-verifier', 'click', () => sjVerifierReponseIA());
  _echSur('btn-prompt-ia', 'click', () => sjCopierPromptIA());
  _echSur('btn-import-ok', 'click', () => sjConfirmerImport());
  _echSur('btn-import-annuler', 'click', () => sjAnnulerImport());
});

Object.assign(sjEchanges, { _ECH_DATES, _echCopierTexte, _echSur, _echTags, _echTelecharger, _echZoneDepot });
