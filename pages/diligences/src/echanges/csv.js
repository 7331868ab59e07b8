// Export CSV des contrats et des litiges (aussi l'écrivain des autres CSV de la page).
// Publie : toCSV, downloadCSV, sjCsvContrats, sjCsvLitiges, sjExporterCsvContrats, sjExporterCsvLitiges.
// Attend : DB, sjAuDemarrage, sjEchanges, sjIso, toast.
'use strict';
const { _echSur, _echTelecharger } = sjEchanges;

// L'écriture commune (ecriture-csv.js) : chaque cellule entre guillemets, gardée des formules sauf un
// simple nombre (-500 reste un montant), titres sans guillemets, LF entre les lignes et pas après la
// dernière ; le BOM est ajouté au téléchargement.
function toCSV(rows, titles) {
  return ecritureCsv.texte(rows, { finDeLigne: '\n', guillemets: 'toujours', nombresTelsQuels: true, entete: titles });
}

function downloadCSV(text, fileName) {
  return _echTelecharger(fileName, '\uFEFF' + text, 'text/csv;charset=utf-8').then((ok) => {
    if (ok) toast('CSV exporté avec succès', 'ok');
    return ok;
  });
}

function _echTagsTexte(tags) {
  return Array.isArray(tags) ? tags.join(', ') : (tags === null || tags === undefined ? '' : String(tags));
}

function sjCsvContrats(db) {
  const titres = ['Référence', 'Titre', 'Type', 'Partie', 'Société', 'Debut', 'Fin', 'Valeur', 'Statut', 'Tags', 'Notes'];
  const lignes = (db.ctr || []).map((c) => [c.ref, c.titre, c.type, c.partie, c.soc, c.debut, c.fin, c.val, c.stat,
    _echTagsTexte(c.tags), c.notes]);
  return toCSV(lignes, titres);
}

// Après les colonnes habituelles, le point de départ de la prescription (date de découverte, type choisi) :
// l'import les lit, un export puis un import ne les perd donc pas, et qui lit les premières colonnes
// n'est pas dérangé.
function sjCsvLitiges(db) {
  const titres = ['Référence', 'Objet', 'Adversaire', 'Juridiction', 'RG', 'Risque', 'Niveau', 'Date', 'Statut',
    'Contrat lié', 'Tags', 'Nb événements', 'Audience', 'Honoraires', 'Avocat', 'Notes', 'Date de découverte', 'Type de prescription'];
  const lignes = (db.lit || []).map((l) => [l.ref, l.obj, l.adv, l.jur, l.rg, l.risque, l.niv, l.date, l.stat, l.ctr,
    _echTagsTexte(l.tags), Array.isArray(l.events) ? l.events.length : 0, l.aud, l.honoraires, l.avocat, l.notes,
    l.date_dec, l.type_presc]);
  return toCSV(lignes, titres);
}

function sjExporterCsvContrats() {
  return downloadCSV(sjCsvContrats(DB), 'contrats-' + sjIso(new Date()) + '.csv');
}

function sjExporterCsvLitiges() {
  return downloadCSV(sjCsvLitiges(DB), 'litiges-' + sjIso(new Date()) + '.csv');
}

sjAuDemarrage(function () {
  _echSur('btn-export-ctr-csv', 'click', () => sjExporterCsvContrats());
  _echSur('btn-export-lit-csv', 'click', () => sjExporterCsvLitiges());
});
