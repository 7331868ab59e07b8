// Import CSV : ajoute ou met à jour des litiges, contrats ou sociétés, y compris depuis les exports
// CSV de la page. Le fichier vient de dehors : ses références sont vérifiées, une cellule vide ne
// remplace jamais une valeur, et un fichier mal formé ne change rien.
// Publie : parseCSV, handleCSV, sjDecoderTexte, sjTypeCSV, sjFusionnerCSV.
// Attend : DB, persist, sjAuDemarrage, sjCadre, sjEchanges, sjKey, sjNormalize, sjRefSure, sjSyncCounters,
// sjTyperCSV, sjVerifierDates.
'use strict';
const { _sjRedessinerRegistres } = sjCadre;
const { _ECH_DATES, _echTags, _echZoneDepot } = sjEchanges;

const _ECH_ALIAS_CSV = {
  'reference': 'ref', 'objet': 'obj', 'adversaire': 'adv', 'juridiction': 'jur', 'risque': 'risque',
  'niveau': 'niv', 'statut': 'stat', 'contrat lie': 'ctr', 'contrat': 'ctr', 'audience': 'aud',
  'titre': 'titre', 'partie': 'partie', 'societe': 'soc', 'debut': 'debut', 'fin': 'fin', 'valeur': 'val',
  'nom': 'nom', 'forme': 'forme',
  'date de decouverte': 'date_dec', 'type de prescription': 'type_presc', 'prescription': 'type_presc',
};

const _ECH_CHAMPS_CSV = {
  lit: ['obj', 'adv', 'jur', 'rg', 'ctr', 'tags', 'risque', 'niv', 'stat', 'date', 'aud', 'honoraires', 'avocat', 'notes',
    'date_dec', 'type_presc'],
  ctr: ['titre', 'type', 'partie', 'soc', 'debut', 'fin', 'val', 'stat', 'tags', 'notes'],
  soc: ['nom', 'forme', 'siren', 'pays', 'adresse', 'capital', 'stat', 'tags', 'notes'],
};

const _ECH_LIBELLES_CSV = { lit: 'litige(s)', ctr: 'contrat(s)', soc: 'société(s)' };

function _echDefautsCSV(type) {
  if (type === 'soc') return { forme: 'SAS', pays: 'France', stat: 'Active' };
  if (type === 'ctr') return { stat: 'En cours' };
  return { niv: 'Modere', stat: 'Actif', events: [], checks: [] };
}

// Les octets d'un fichier : UTF-8 quand ils le sont (marque d'ordre ou décodage sans faute), sinon
// Windows-1252, l'encodage des CSV qu'un tableur enregistre en français.
function sjDecoderTexte(octets) {
  const o = octets instanceof Uint8Array ? octets : new Uint8Array(octets);
  if (o[0] === 0xEF && o[1] === 0xBB && o[2] === 0xBF) return new TextDecoder('utf-8').decode(o.subarray(3));
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(o);
  } catch (e) {
    return new TextDecoder('windows-1252').decode(o);
  }
}

function _echChampCSV(titre) {
  const cle = sjKey(titre);
  const champ = Object.prototype.hasOwnProperty.call(_ECH_ALIAS_CSV, cle) ? _ECH_ALIAS_CSV[cle] : cle;
  return champ === '__proto__' ? '' : champ;
}

// Retire l'apostrophe que l'export met devant une cellule qu'un tableur prendrait pour une formule.
function _echSansApostrophe(v) {
  return /^'+[=+\-@\t\r]/.test(v) ? v.slice(1) : v;
}

// Table d'un texte CSV : {headers, rows}, ou null quand il reste moins de deux lignes non vides.
function parseCSV(text) {
  let t = String(text === null || text === undefined ? '' : text);
  if (t.charCodeAt(0) === 0xFEFF) t = t.slice(1);
  const saut = t.indexOf('\n');
  const premiere = saut < 0 ? t : t.slice(0, saut);
  const sep = premiere.includes('\t') ? '\t' : (premiere.includes(';') ? ';' : ',');
  const lignes = [];
  let ligne = [];
  let cellule = '';
  let guillemets = false;
  for (let i = 0; i < t.length; i++) {
    const c = t[i];
    if (guillemets) {
      if (c === '"') {
        if (t[i + 1] === '"') { cellule += '"'; i++; } else guillemets = false;
      } else cellule += c;
    } else if (c === '"') {
      guillemets = true;
    } else if (c === sep) {
      ligne.push(cellule); cellule = '';
    } else if (c === '\r' || c === '\n') {
      ligne.push(cellule); lignes.push(ligne); ligne = []; cellule = '';
      if (c === '\r' && t[i + 1] === '\n') i++;
    } else cellule += c;
  }
  // Un guillemet jamais refermé aurait avalé le reste du fichier dans une seule cellule.
  if (guillemets) throw new Error('guillemet non refermé : le fichier est incomplet ou mal formé, rien n’a été importé');
  if (cellule !== '' || ligne.length) { ligne.push(cellule); lignes.push(ligne); }
  const pleines = lignes.filter((l) => l.some((x) => x.trim() !== ''));
  if (pleines.length < 2) return null;
  const headers = pleines[0].map((x) => _echChampCSV(x));
  const rows = pleines.slice(1).map((l) => {
    const o = {};
    l.forEach((x, i) => { if (i < headers.length && headers[i]) o[headers[i]] = _echSansApostrophe(x.trim()); });
    return o;
  });
  return { headers, rows };
}

// Une date JJ/MM/AAAA, comme l'écrit un tableur français, devient AAAA-MM-JJ ; le reste est vérifié
// par l'import (une date fausse fait refuser tout le fichier avant le moindre changement).
function _echDateCSV(v) {
  const m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(v);
  return m ? m[3] + '-' + m[2].padStart(2, '0') + '-' + m[1].padStart(2, '0') : v;
}

function sjTypeCSV(headers) {
  const h = headers || [];
  if (h.includes('obj') || h.includes('adv')) return 'lit';
  if (h.includes('titre')) return 'ctr';
  if (h.includes('nom')) return 'soc';
  return undefined;
}

// Verse une table dans DB : mise à jour d'un enregistrement de même référence, sinon ajout.
// Rend {type, ajoutes, majs}, ou null quand la table n'a pas de structure connue ; une date fausse lève
// une erreur avant tout changement.
function sjFusionnerCSV(table) {
  const type = sjTypeCSV(table.headers);
  if (!type) return null;
  if (!Array.isArray(DB[type])) DB[type] = [];
  const lignes = table.rows.map((ligne, i) => {
    const champs = {};
    _ECH_CHAMPS_CSV[type].forEach((k) => {
      const v = ligne[k];
      if (v === undefined || v === '') return;
      if (k === 'tags') {
        const t = _echTags(v);
        if (t.length) champs.tags = t;
      } else champs[k] = _ECH_DATES[type] && _ECH_DATES[type].includes(k) ? _echDateCSV(v) : v;
    });
    return { ligne, champs: sjVerifierDates(type, champs, 'ligne ' + (i + 2)) };
  });
  let ajoutes = 0;
  let majs = 0;
  lignes.forEach(({ ligne, champs }) => {
    const ref = sjRefSure(ligne.ref);
    const cible = ref ? DB[type].find((r) => r && r.ref === ref) : null;
    if (cible) {
      Object.assign(cible, champs);
      majs++;
    } else {
      DB[type].push(Object.assign({ tags: [] }, _echDefautsCSV(type), champs, { ref }));
      ajoutes++;
    }
  });
  return { type, ajoutes, majs };
}

function _echResultatCSV(texte, ok) {
  const zone = document.getElementById('csv-result');
  if (!zone) return;
  zone.textContent = texte;
  zone.className = 'imp-res ' + (ok ? 'ok' : 'err');
  zone.hidden = false;
}

function _echLireOctets(file) {
  if (file && typeof file.arrayBuffer === 'function') return file.arrayBuffer();
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(r.result);
    r.onerror = () => reject(r.error || new Error('lecture impossible'));
    r.readAsArrayBuffer(file);
  });
}

// Lit le fichier et l'importe tout de suite ; le résultat s'écrit dans la zone csv-result.
function handleCSV(file) {
  return Promise.resolve().then(() => _echLireOctets(file)).then((octets) => {
    const table = parseCSV(sjDecoderTexte(octets));
    if (!table || !table.rows.length) { _echResultatCSV('CSV vide.', false); return false; }
    if (!sjTypeCSV(table.headers)) {
      _echResultatCSV('Structure non reconnue. Colonnes attendues : Objet/Adversaire (litiges), Titre (contrats) ou Nom (sociétés).', false);
      return false;
    }
    sjTyperCSV(table);
    const r = sjFusionnerCSV(table);
    sjNormalize();
    sjSyncCounters();
    if (persist() === false) return false;
    _sjRedessinerRegistres({ accueil: false });
    _echResultatCSV('✓ ' + r.ajoutes + ' ' + _ECH_LIBELLES_CSV[r.type] + ' ajouté(s), ' + r.majs + ' mis à jour (même référence)', true);
    return true;
  }).catch((e) => {
    _echResultatCSV('Erreur : ' + (e && e.message ? e.message : String(e)), false);
    return false;
  });
}

sjAuDemarrage(function () {
  _echZoneDepot('csv-dropzone', 'csv-file', handleCSV, null);
});
