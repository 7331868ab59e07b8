// Types et formes des champs d'un import (sauvegarde, lot d'une IA, CSV), vérifiés avant que rien ne
// change : une valeur dont le sens ne fait pas de doute est convertie (un nombre dans un champ texte,
// « oui » pour une case, un texte d'étiquettes coupé sur « ; » et « , »), toute autre est refusée par
// un message qui nomme la fiche et le champ. Un champ inconnu passe tel quel : il survit aux
// modifications sans être lu par la page.
// Publie : sjTyperImport, sjTyperEnregistrement, sjTyperCSV, sjTypePrescription.
// Range _echMettreDeCote dans sjEchanges.
// Attend : PRESC, sjEchanges, sjKey.
'use strict';

// Formes : t texte, m montant (texte numérique), d date (texte ; son format est vérifié à part),
// b vrai/faux, n nombre, tags liste de textes, presc type de prescription, [x] liste d'objets de forme x.
const _ECH_FORMES = {
  soc: { ref: 't', nom: 't', forme: 't', siren: 't', pays: 't', adresse: 't', capital: 'm', stat: 't', notes: 't', tags: 'tags' },
  ctr: {
    ref: 't', titre: 't', type: 't', partie: 't', soc: 't', debut: 'd', fin: 'd', preavis: 'm', preavis_unite: 't',
    tacite: 'b', val: 'm', stat: 't', notes: 't', tags: 'tags',
  },
  lit: {
    ref: 't', obj: 't', adv: 't', jur: 't', rg: 't', aud: 'd', aud_heure: 't', chambre: 't', niv: 't', stat: 't',
    risque: 'm', honoraires: 'm', date: 'd', date_dec: 'd', type_presc: 'presc', ctr: 't', avocat: 't',
    avocat_contact: 't', notes: 't', expert: 't', analyse: 't', tags: 'tags', taux: 'n', tva: 'n',
    events: ['evenement'], checks: ['tache'], hist: ['historique'], temps: ['temps'], attachments: ['piece'],
  },
  cons: { ref: 't', obj: 't', dem: 't', pri: 't', date: 'd', desc: 't', stat: 't', tags: 'tags' },
  evenement: {
    id: 't', date: 'd', type: 't', desc: 't', doc: 't', url: 't', source: 't', auteur: 't',
    docs: ['document'], attachments: ['piece'],
  },
  document: { nom: 't', url: 't' },
  piece: { id: 't', name: 't', size: 'n', date: 'd', data: 't' },
  tache: { txt: 't', task: 't', phase: 't', done: 'b' },
  historique: { date: 't', txt: 't', type: 't' },
  temps: { id: 't', date: 'd', min: 'n', desc: 't' },
  note: { text: 't', link: 't', linkRef: 't', linkPar: 't', time: 't', type: 't' },
  journal: { type: 't', icon: 't', title: 't', desc: 't', link: 't', time: 't' },
  parametres: { taux: 'n', tva: 'n', ville: 't' },
};

const _ECH_NOMS_FICHES = { soc: 'société', ctr: 'contrat', lit: 'litige', cons: 'consultation' };
const _ECH_NOMS_SOUS = {
  events: 'événement', checks: 'tâche', hist: 'historique', temps: 'temps', attachments: 'pièce', docs: 'document',
};

function _echTypeErreur(ou, champ, attendu) {
  return new Error(ou + ', champ « ' + champ + ' » : ' + attendu + ' ; rien n’a été importé');
}

function _echNomDe(v) {
  if (Array.isArray(v)) return 'une liste';
  if (v === null) return 'null';
  if (typeof v === 'object') return 'un objet';
  if (typeof v === 'boolean') return 'vrai/faux';
  if (typeof v === 'number') return 'un nombre';
  return 'un texte';
}

// Le type de prescription : vide (détection automatique) ou une clé de la table, retrouvée sans tenir
// compte des accents, des majuscules ni des espaces (« penal » → « Pénal »). undefined pour une autre.
function sjTypePrescription(v) {
  const t = String(v === undefined || v === null ? '' : v).trim();
  if (!t) return '';
  const cle = sjKey(t).replace(/[\s_]/g, '');
  return Object.keys(PRESC).find((k) => sjKey(k).replace(/[\s_]/g, '') === cle);
}

// Une valeur d'un champ de forme connue, convertie ; lève quand elle ne peut l'être sans deviner.
function _echTyperValeur(forme, v, ou, champ) {
  const refus = (attendu) => _echTypeErreur(ou, champ, attendu + ', pas ' + _echNomDe(v));
  if (forme === 't' || forme === 'm') {
    if (typeof v === 'string') return v;
    if (typeof v === 'number' && Number.isFinite(v)) return String(v);
    if (v === null) return '';
    throw refus(forme === 'm' ? 'un montant est attendu' : 'un texte est attendu');
  }
  // Une date : seul null devient vide ici ; toute autre valeur passe à la vérification des dates.
  if (forme === 'd') return v === null ? '' : v;
  if (forme === 'b') {
    if (typeof v === 'boolean') return v;
    if (v === null) return false;
    const k = typeof v === 'object' ? '?' : sjKey(v);
    if (['true', 'oui', 'vrai', '1', 'x'].includes(k)) return true;
    if (['false', 'non', 'faux', '0', ''].includes(k)) return false;
    throw refus('oui ou non est attendu');
  }
  if (forme === 'n') {
    if (typeof v === 'number' && Number.isFinite(v)) return v;
    if (v === null || v === '') return '';
    if (typeof v === 'string' && /^\s*-?\d+(?:[.,]\d+)?\s*$/.test(v)) return Number(v.replace(',', '.'));
    throw refus('un nombre est attendu');
  }
  if (forme === 'tags') {
    if (v === null) return [];
    if (typeof v === 'string') return v.split(/[;,]/).map((x) => x.trim()).filter(Boolean);
    if (!Array.isArray(v)) throw refus('une liste d’étiquettes est attendue');
    return v.map((x) => {
      if (typeof x === 'string') return x.trim();
      if (typeof x === 'number' && Number.isFinite(x)) return String(x);
      if (x === null) return '';
      throw _echTypeErreur(ou, champ, 'chaque étiquette doit être un texte, pas ' + _echNomDe(x));
    }).filter(Boolean);
  }
  if (forme === 'presc') {
    if (v === null) return '';
    if (typeof v !== 'string') throw refus('un type de prescription est attendu');
    const type = sjTypePrescription(v);
    if (type === undefined) {
      throw _echTypeErreur(ou, champ, 'type de prescription inconnu « ' + v.slice(0, 40) + ' » (attendu : vide ou ' +
        Object.keys(PRESC).join(', ') + ')');
    }
    return type;
  }
  if (Array.isArray(forme)) {
    if (v === null || v === undefined) return [];
    if (!Array.isArray(v)) throw refus('une liste est attendue');
    const nom = _ECH_NOMS_SOUS[champ] || 'élément';
    return v.map((x, i) => sjTyperEnregistrement(forme[0], x, ou + ', ' + nom + ' n° ' + (i + 1)));
  }
  return v;
}

// Un enregistrement : une copie dont chaque champ connu a sa forme ; lève sinon.
function sjTyperEnregistrement(forme, rec, ou) {
  if (rec === null || typeof rec !== 'object' || Array.isArray(rec)) {
    throw new Error(ou + ' : une fiche (objet) est attendue, pas ' + _echNomDe(rec) + ' ; rien n’a été importé');
  }
  const table = _ECH_FORMES[forme] || {};
  const r = {};
  Object.keys(rec).forEach((k) => {
    if (k === '__proto__') return;
    const v = rec[k];
    r[k] = Object.prototype.hasOwnProperty.call(table, k) && v !== undefined ? _echTyperValeur(table[k], v, ou, k) : v;
  });
  if (forme === 'lit' && r.chrono !== undefined && r.chrono !== null) {
    if (typeof r.chrono !== 'object' || Array.isArray(r.chrono) || !Number.isFinite(Number(r.chrono.debut))) {
      throw _echTypeErreur(ou, 'chrono', 'un chronomètre { debut } est attendu, pas ' + _echNomDe(r.chrono));
    }
  }
  return r;
}

// Nom d'une fiche dans un message : « litige n° 2 (LIT-0002) ».
function _echOu(registre, rec, i) {
  const ref = rec && typeof rec === 'object' && typeof rec.ref === 'string' && rec.ref.trim()
    ? ' (' + rec.ref.trim().slice(0, 30) + ')' : '';
  return _ECH_NOMS_FICHES[registre] + ' n° ' + (i + 1) + ref;
}

function _echTyperRegistres(source, cible) {
  ['soc', 'ctr', 'lit', 'cons'].forEach((r) => {
    if (source[r] === undefined || source[r] === null || !Array.isArray(source[r])) return;
    cible[r] = source[r].map((x, i) => sjTyperEnregistrement(r, x, _echOu(r, x, i)));
  });
}

// Une valeur importée (sauvegarde {db, …} ou lot {soc, ctr, lit, cons}) : une copie aux champs typés.
// Les listes qui ne sont pas des listes restent telles quelles : la décision d'import dit ce qui cloche.
function sjTyperImport(valeur) {
  if (valeur === null || typeof valeur !== 'object' || Array.isArray(valeur)) return valeur;
  const v = Object.assign({}, valeur);
  if (v.db && typeof v.db === 'object' && !Array.isArray(v.db)) {
    const db = Object.assign({}, v.db);
    _echTyperRegistres(v.db, db);
    [['_notes', 'note', 'note'], ['_journal', 'journal', 'ligne du journal']].forEach(([cle, forme, nom]) => {
      if (db[cle] === undefined || db[cle] === null) return;
      if (!Array.isArray(db[cle])) throw _echTypeErreur('sauvegarde', cle, 'une liste est attendue, pas ' + _echNomDe(db[cle]));
      db[cle] = db[cle].map((x, i) => sjTyperEnregistrement(forme, x, nom + ' n° ' + (i + 1)));
    });
    if (db.modeles !== undefined && db.modeles !== null && !Array.isArray(db.modeles)) {
      throw _echTypeErreur('sauvegarde', 'modeles', 'une liste est attendue, pas ' + _echNomDe(db.modeles));
    }
    if (db.parametres !== undefined && db.parametres !== null) db.parametres = sjTyperEnregistrement('parametres', db.parametres, 'réglages');
    v.db = db;
    return v;
  }
  _echTyperRegistres(valeur, v);
  return v;
}

// Une table CSV : ses cellules sont des textes ; seul le type de prescription a une liste de valeurs,
// retrouvée sans accents ni majuscules. Lève sur une valeur inconnue, avant tout changement.
function sjTyperCSV(table) {
  if (!table || !Array.isArray(table.rows)) return table;
  table.rows.forEach((ligne, i) => {
    if (ligne.type_presc === undefined || ligne.type_presc === '') return;
    ligne.type_presc = _echTyperValeur('presc', ligne.type_presc, 'ligne ' + (i + 2), 'type_presc');
  });
  return table;
}

// Une valeur stockée qui n'a pas la forme de son champ (un objet à la place d'un texte ou d'une date,
// un texte à la place d'une liste) ferait lever chaque dessin qui la lit : la fiche ne s'ouvrirait
// plus. Elle est retirée du champ et gardée, en texte, dans la liste _ecartes de la fiche (la
// sauvegarde la garde). Rend une ligne par fiche touchée, pour le message.
function _echValeurIllisible(forme, v) {
  if (v === undefined || v === null) return false;
  // Le cas de presque tous les champs, jugé sans appel : ce passage lit chaque champ de la base.
  if (typeof v === 'string' && (forme === 't' || forme === 'm' || forme === 'd')) return false;
  if (forme === 'd') return true;
  try { _echTyperValeur(forme, v, '', ''); return false; } catch (e) { return true; }
}

function _echTexteDe(v) {
  try { return JSON.stringify(v); } catch (e) { return Object.prototype.toString.call(v); }
}

function _echAssainir(forme, rec, chemin, ecartes) {
  const table = _ECH_FORMES[forme] || {};
  Object.keys(table).forEach((k) => {
    if (!Object.prototype.hasOwnProperty.call(rec, k)) return;
    const f = table[k], v = rec[k];
    const ou = chemin ? chemin + ', ' + k : k;
    if (Array.isArray(f)) {
      if (v === undefined || v === null) return;
      if (!Array.isArray(v)) { ecartes.push({ champ: ou, valeur: _echTexteDe(v) }); rec[k] = []; return; }
      const nom = _ECH_NOMS_SOUS[k] || 'élément';
      const gardes = [];
      v.forEach((x, i) => {
        const ici = (chemin ? chemin + ', ' : '') + nom + ' n° ' + (i + 1);
        if (x === null || typeof x !== 'object' || Array.isArray(x)) { ecartes.push({ champ: ici, valeur: _echTexteDe(x) }); return; }
        _echAssainir(f[0], x, ici, ecartes);
        gardes.push(x);
      });
      if (gardes.length !== v.length) rec[k] = gardes;
      return;
    }
    if (_echValeurIllisible(f, v)) {
      ecartes.push({ champ: ou, valeur: _echTexteDe(v) });
      rec[k] = f === 'tags' ? [] : f === 'b' ? false : '';
    }
  });
}

function _echMettreDeCote(db) {
  const lignes = [];
  ['soc', 'ctr', 'lit', 'cons'].forEach((r) => {
    (db && Array.isArray(db[r]) ? db[r] : []).forEach((rec, i) => {
      if (rec === null || typeof rec !== 'object' || Array.isArray(rec)) return;
      const ecartes = [];
      _echAssainir(r, rec, '', ecartes);
      if (!ecartes.length) return;
      if (!Array.isArray(rec._ecartes)) rec._ecartes = [];
      rec._ecartes.push(...ecartes);
      lignes.push(_echOu(r, rec, i) + ' : ' + ecartes.map((e) => e.champ).join(' ; '));
    });
  });
  // Notes rapides et journal : une ligne qui n'est pas un objet (ou une liste qui n'en est pas une)
  // quitte la liste pour le _ecartes de la base ; un champ illisible, celui de sa ligne.
  [['_notes', 'note', 'note'], ['_journal', 'journal', 'ligne du journal']].forEach(([cle, forme, nom]) => {
    if (!db || db[cle] === undefined || db[cle] === null) return;
    const aPart = [];
    if (!Array.isArray(db[cle])) {
      aPart.push({ champ: cle, valeur: _echTexteDe(db[cle]) });
      db[cle] = [];
    }
    const gardees = db[cle].filter((x, i) => {
      const ici = nom + ' n° ' + (i + 1);
      if (x === null || typeof x !== 'object' || Array.isArray(x)) { aPart.push({ champ: ici, valeur: _echTexteDe(x) }); return false; }
      const ecartes = [];
      _echAssainir(forme, x, '', ecartes);
      if (!ecartes.length) return true;
      if (!Array.isArray(x._ecartes)) x._ecartes = [];
      x._ecartes.push(...ecartes);
      lignes.push(ici + ' : ' + ecartes.map((e) => e.champ).join(' ; '));
      return true;
    });
    if (gardees.length !== db[cle].length) db[cle] = gardees;
    if (!aPart.length) return;
    if (!Array.isArray(db._ecartes)) db._ecartes = [];
    db._ecartes.push(...aPart);
    lignes.push(aPart.map((e) => e.champ).join(' ; ') + ' (champ « _ecartes » de la base)');
  });
  return lignes;
}

Object.assign(sjEchanges, { _echMettreDeCote });
