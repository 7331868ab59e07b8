// Export CSV des contrats et des litiges (aussi l'écrivain des autres CSV de la page).
// Publie : toCSV, downloadCSV, sjCsvContrats, sjCsvLitiges, sjExporterCsvContrats, sjExporterCsvLitiges.
// Appelle à l'appel : DB, sjIso, toast, _echTelecharger.

// Un tableur calcule une cellule qui commence par = + - @ (ou une tabulation, un retour chariot),
// guillemets ou non : une telle cellule part précédée d'une apostrophe, sauf un simple nombre
// (-500 reste un montant). Les apostrophes déjà en tête comptent, pour que la relecture, qui en
// retire une, rende le texte exact.
function _echCelluleSure(texte) {
  if (!/^'*[=+\-@\t\r]/.test(texte)) return texte;
  if (/^[+-]?\d[\d \u00a0\u202f]*([.,]\d+)?$/.test(texte)) return texte;
  return "'" + texte;
}

function _echCellule(v) {
  const t = v === null || v === undefined ? '' : String(v);
  return '"' + _echCelluleSure(t).replace(/"/g, '""') + '"';
}

// Titres sans guillemets, puis une ligne par enregistrement, chaque cellule entre guillemets ; pas de
// saut de ligne après la dernière ligne.
function toCSV(rows, titles) {
  return [titles.join(';')].concat((rows || []).map((r) => r.map(_echCellule).join(';'))).join('\n');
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

function sjCsvLitiges(db) {
  const titres = ['Référence', 'Objet', 'Adversaire', 'Juridiction', 'RG', 'Risque', 'Niveau', 'Date', 'Statut',
    'Contrat lié', 'Tags', 'Nb événements', 'Audience', 'Honoraires', 'Avocat', 'Notes'];
  const lignes = (db.lit || []).map((l) => [l.ref, l.obj, l.adv, l.jur, l.rg, l.risque, l.niv, l.date, l.stat, l.ctr,
    _echTagsTexte(l.tags), Array.isArray(l.events) ? l.events.length : 0, l.aud, l.honoraires, l.avocat, l.notes]);
  return toCSV(lignes, titres);
}

function sjExporterCsvContrats() {
  return downloadCSV(sjCsvContrats(DB), 'contrats-' + sjIso(new Date()) + '.csv');
}

function sjExporterCsvLitiges() {
  return downloadCSV(sjCsvLitiges(DB), 'litiges-' + sjIso(new Date()) + '.csv');
}

_echSur('btn-export-ctr-csv', 'click', () => sjExporterCsvContrats());
_echSur('btn-export-lit-csv', 'click', () => sjExporterCsvLitiges());
