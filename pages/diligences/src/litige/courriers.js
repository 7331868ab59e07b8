// Modèles de courriers d'un litige : champs remplis depuis la fiche, modèles personnels, copie, .doc, impression.
// Publie : SJ_MODELES, SJ_CHAMPS, crValeurs, crRemplir, crModeles, crOuvrir, crListe, crNomFichier.
// Interne : _crDoc.
// Attend : closeM, DB, fmtDate, openM, persist, sjAujourdhui, sjClientDe, sjDateLongue, sjEuros,
// sjImprimer, sjKey, sjLitige, sjMontantLu, sjParametres, sjProfil, sjTelecharger, toast, tpsLit.
'use strict';
const { _litDate, _litAUnMontant } = sjLitige;

// Paragraphes séparés par une ligne vide ; \n est un retour à la ligne dans un paragraphe.
const SJ_MODELES = [
  { id: 'mise-en-demeure', nom: 'Mise en demeure', texte: [
    '{{ville}}, le {{date_jour}}', 'LETTRE RECOMMANDÉE AVEC DEMANDE D\'AVIS DE RÉCEPTION', '{{adversaire}}',
    'Objet : Mise en demeure — {{objet}}\nNos réf. : {{reference}}', 'Madame, Monsieur,', 'Nous intervenons dans l\'intérêt de {{client}}.',
    '[Exposer brièvement les faits et l\'obligation restée inexécutée.]',
    'À ce jour, et malgré nos précédentes relances, la somme de {{montant}} demeure impayée.',
    'Nous vous mettons en demeure de régler cette somme dans un délai de huit jours à compter de la réception de la présente.',
    'À défaut, nous saisirons la juridiction compétente sans autre préavis, afin d\'obtenir le paiement des sommes dues, augmentées des intérêts au taux légal à compter de la présente mise en demeure, ainsi que de tous dommages et intérêts.',
    'La présente vaut mise en demeure au sens de l\'article 1344 du Code civil.',
    'Nous vous prions d\'agréer, Madame, Monsieur, l\'expression de nos salutations distinguées.', '{{signataire}}'].join('\n\n') },
  { id: 'relance', nom: 'Relance amiable', texte: [
    '{{ville}}, le {{date_jour}}', '{{adversaire}}', 'Objet : {{objet}} — relance\nNos réf. : {{reference}}', 'Madame, Monsieur,',
    'Sauf erreur de notre part, nous restons sans réponse de votre part concernant le dossier cité en objet.',
    'Nous vous remercions de bien vouloir nous faire part de votre position dans les meilleurs délais, afin de privilégier une issue amiable.',
    'Dans cette attente, nous vous prions d\'agréer, Madame, Monsieur, l\'expression de nos salutations distinguées.', '{{signataire}}'].join('\n\n') },
  { id: 'point-client', nom: 'Point d\'étape au client', texte: [
    '{{ville}}, le {{date_jour}}', '{{client}}\n{{client_adresse}}', 'Objet : {{objet}} — point sur le dossier\nNos réf. : {{reference}} — RG {{rg}}',
    'Madame, Monsieur,', 'Nous revenons vers vous afin de faire le point sur le dossier qui vous oppose à {{adversaire}}, pendant devant {{juridiction}}.',
    'Étapes de la procédure à ce jour :\n{{procedure}}', 'La prochaine audience est fixée au {{audience}}.',
    'Les honoraires engagés à ce jour s\'élèvent à {{honoraires}}.', 'Nous restons à votre disposition pour tout complément d\'information.',
    'Bien cordialement,', '{{signataire}}'].join('\n\n') },
  { id: 'renvoi', nom: 'Demande de renvoi d\'audience', texte: [
    '{{ville}}, le {{date_jour}}', 'Madame la Présidente, Monsieur le Président,\n{{juridiction}}',
    'Affaire : {{client}} c/ {{adversaire}}\nRG n° {{rg}}\nAudience du {{audience}}', 'Madame la Présidente, Monsieur le Président,',
    'J\'ai l\'honneur de solliciter le renvoi de l\'affaire citée en référence, appelée à l\'audience du {{audience}}.',
    '[Motif : communication tardive de pièces adverses / nécessité de répliquer / indisponibilité…]',
    'Le conseil de la partie adverse a été informé de la présente demande.',
    'Je vous prie d\'agréer, Madame la Présidente, Monsieur le Président, l\'expression de ma haute considération.', '{{signataire}}'].join('\n\n') },
  { id: 'conclusions', nom: 'Trame de conclusions', texte: [
    '{{juridiction}}\nRG n° {{rg}}\nAudience du {{audience}}', 'CONCLUSIONS', 'POUR : {{client}}\n[forme sociale, siège, représentant légal]',
    'CONTRE : {{adversaire}}\n[forme sociale, siège, représentant légal]', 'PLAISE AU TRIBUNAL', 'I. FAITS ET PROCÉDURE', '{{procedure}}',
    'II. DISCUSSION', 'A. [Premier moyen]', 'B. [Second moyen]', 'PAR CES MOTIFS',
    'Il est demandé au Tribunal de :\n– [demande principale] ;\n– condamner {{adversaire}} à payer à {{client}} la somme de {{montant}} ;\n– condamner {{adversaire}} aux entiers dépens et au paiement d\'une somme de [montant] au titre de l\'article 700 du Code de procédure civile.',
    'SOUS TOUTES RÉSERVES', '{{signataire}}', 'Bordereau des pièces communiquées :\n1. [pièce]'].join('\n\n') },
];

const SJ_CHAMPS = ['date_jour', 'ville', 'signataire', 'client', 'client_adresse', 'adversaire', 'objet', 'reference', 'juridiction', 'rg',
  'montant', 'audience', 'avocat', 'contrat', 'honoraires', 'date_ouverture', 'procedure'];

function crValeurs(l) {
  l = l || {};
  const ou = (v, etiquette) => (String(v == null ? '' : v).trim() ? String(v) : '[' + etiquette + ']');
  const longue = (d, etiquette) => (_litDate(d) ? sjDateLongue(String(d).slice(0, 10)) : '[' + etiquette + ']');
  const profil = sjProfil(), client = sjClientDe(l), params = sjParametres();
  const evs = (Array.isArray(l.events) ? l.events : []).filter((e) => e && _litDate(e.date))
    .slice().sort((a, b) => String(a.date).localeCompare(String(b.date)));
  return {
    date_jour: sjDateLongue(sjAujourdhui()),
    ville: ou(params.ville, 'ville'),
    signataire: profil.name ? profil.name + (profil.role ? '\n' + profil.role : '') : '[signataire]',
    client: ou(client.nom, 'client'),
    client_adresse: ou(client.adresse, 'adresse du client'),
    adversaire: ou(l.adv, 'adversaire'),
    objet: ou(l.obj, 'objet'),
    reference: String(l.ref || ''),
    juridiction: ou(l.jur, 'juridiction'),
    rg: ou(l.rg, 'n° RG'),
    montant: _litAUnMontant(l.risque) ? sjEuros(sjMontantLu(l.risque)) : '[montant]',
    audience: longue(l.aud, 'date d\'audience'),
    avocat: ou(l.avocat, 'avocat'),
    contrat: ou(client.contrat && client.contrat.titre, 'contrat'),
    honoraires: _litAUnMontant(l.honoraires) ? sjEuros(sjMontantLu(l.honoraires)) + ' HT' : '[honoraires]',
    date_ouverture: longue(l.date, 'date d\'ouverture'),
    procedure: evs.length
      ? evs.map((e) => '– ' + fmtDate(String(e.date).slice(0, 10)) + ' : ' + (e.type || '') + (e.desc ? ' — ' + e.desc : '')).join('\n')
      : '[étapes de la procédure]',
  };
}

// Remplace les champs connus ; un champ inconnu, mal écrit ou sans valeur reste tel quel.
function crRemplir(brut, valeurs) {
  return String(brut == null ? '' : brut).replace(/\{\{\s*([a-z_]+)\s*\}\}/g, (tout, nom) =>
    (valeurs && Object.prototype.hasOwnProperty.call(valeurs, nom) && valeurs[nom] !== undefined
      ? String(valeurs[nom]) : tout));
}

function crModeles() {
  return SJ_MODELES.concat(Array.isArray(DB.modeles) ? DB.modeles : []);
}

function crNomFichier(ref, nomModele) {
  const slug = nomModele ? sjKey(nomModele).replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '') : '';
  return 'courrier-' + ref + '-' + (slug || 'courrier') + '.doc';
}

// Le document Word : un paragraphe par ligne, une ligne vide devient un paragraphe insécable.
function _crDoc(texte) {
  const corps = String(texte).split('\n').map((ligne) => html`<p>${ligne === '' ? '\u00a0' : ligne}</p>`);
  return String(html`\ufeff<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word"><head><meta charset="utf-8"><style>body{font-family:Georgia,serif;font-size:11.5pt;line-height:1.5}p{margin:0 0 .5em}</style></head><body>${corps}</body></html>`);
}

let _crChoisi = 'mise-en-demeure';

function _crEl(id) { return document.getElementById(id); }

function _crConstruire() {
  if (_crEl('cr-modal')) return;
  const fond = document.createElement('div');
  fond.className = 'modal-bg';
  fond.id = 'cr-modal';
  fond.innerHTML = html`<div class="modal cr-fenetre"><h3 id="cr-titre">Courrier</h3><div class="fr"><div class="fg"><label for="cr-modele">Modèle</label><select id="cr-modele"></select></div><div class="fg"><label for="cr-ville">Ville (en-tête)</label><input type="text" id="cr-ville"></div></div><textarea id="cr-lettre" class="lettre" spellcheck="true" lang="fr" rows="18" aria-label="Courrier"></textarea><details class="plus-details"><summary>Personnaliser le modèle / créer le vôtre</summary><div class="fg"><label for="cr-nom">Nom du modèle</label><input type="text" id="cr-nom"></div><textarea id="cr-brut" class="cr-brut" rows="10" aria-label="Texte du modèle"></textarea><div class="cr-champs">Champs (cliquer pour insérer) : ${
    SJ_CHAMPS.map((c) => html`<button type="button" class="btn btn-sm btn-e" data-champ="${c}">{{${c}}}</button>`)}</div><div class="cr-boutons"><button type="button" class="btn btn-sm btn-d" id="cr-supprimer" hidden>Supprimer ce modèle</button><button type="button" class="btn btn-sm" id="cr-enregistrer">Enregistrer comme modèle</button></div></details><div class="ma"><button type="button" class="btn" id="cr-copier">Copier</button><button type="button" class="btn" id="cr-doc">Word (.doc)</button><button type="button" class="btn" id="cr-imprimer">Imprimer / PDF</button><button type="button" class="btn btn-o" id="cr-fermer">Fermer</button></div></div>`;
  document.body.appendChild(fond);
  fond.addEventListener('click', (e) => { if (e.target === fond) closeM('cr-modal'); });
  _crEl('cr-modele').addEventListener('change', () => _crCharger(_crEl('cr-modele').value));
  _crEl('cr-brut').addEventListener('input', _crRemplirLettre);
  _crEl('cr-ville').addEventListener('change', () => {
    sjParametres().ville = _crEl('cr-ville').value.trim();
    persist();
    _crRemplirLettre();
  });
  fond.querySelectorAll('[data-champ]').forEach((b) => b.addEventListener('click', () => _crInserer('{{' + b.getAttribute('data-champ') + '}}')));
  _crEl('cr-enregistrer').addEventListener('click', _crEnregistrerModele);
  _crEl('cr-supprimer').addEventListener('click', _crSupprimerModele);
  _crEl('cr-copier').addEventListener('click', _crCopier);
  _crEl('cr-doc').addEventListener('click', _crWord);
  _crEl('cr-imprimer').addEventListener('click', _crImprimer);
  _crEl('cr-fermer').addEventListener('click', () => closeM('cr-modal'));
}

function _crModele(id) { return crModeles().find((m) => m && m.id === id) || null; }

function _crRemplirLettre() {
  _crEl('cr-lettre').value = crRemplir(_crEl('cr-brut').value, crValeurs(tpsLit()));
}

function _crCharger(id) {
  const m = _crModele(id) || SJ_MODELES[0];
  _crChoisi = m.id;
  const perso = String(m.id).startsWith('perso-');
  _crEl('cr-brut').value = m.texte;
  _crEl('cr-nom').value = perso ? m.nom : m.nom + ' (personnalisé)';
  _crEl('cr-supprimer').hidden = !perso;
  _crRemplirLettre();
}

function crListe(choisi) {
  const liste = _crEl('cr-modele');
  if (!liste) return;
  const perso = Array.isArray(DB.modeles) ? DB.modeles : [];
  liste.innerHTML = html`<optgroup label="Modèles fournis">${SJ_MODELES.map((m) => html`<option value="${m.id}">${m.nom}</option>`)}</optgroup>${
    perso.length ? html`<optgroup label="Mes modèles">${perso.map((m) => html`<option value="${m.id}">${m.nom}</option>`)}</optgroup>` : ''}`;
  const id = _crModele(choisi) ? choisi : SJ_MODELES[0].id;
  liste.value = id;
  _crCharger(id);
}

function crOuvrir() {
  const l = tpsLit();
  if (!l) return;
  _crConstruire();
  _crEl('cr-titre').textContent = 'Courrier — ' + (l.ref || '') + ' · ' + (l.obj || '');
  _crEl('cr-ville').value = sjParametres().ville || '';
  crListe(_crChoisi);
  openM('cr-modal');
}

function _crInserer(texte) {
  const brut = _crEl('cr-brut');
  const debut = brut.selectionStart != null ? brut.selectionStart : brut.value.length;
  const fin = brut.selectionEnd != null ? brut.selectionEnd : debut;
  brut.value = brut.value.slice(0, debut) + texte + brut.value.slice(fin);
  brut.focus();
  brut.selectionStart = brut.selectionEnd = debut + texte.length;
  _crRemplirLettre();
}

function _crEnregistrerModele() {
  const nom = _crEl('cr-nom').value.trim() || 'Mon modèle';
  const texte = _crEl('cr-brut').value;
  if (!Array.isArray(DB.modeles)) DB.modeles = [];
  let m = String(_crChoisi).startsWith('perso-') ? DB.modeles.find((x) => x.id === _crChoisi) : null;
  if (m) { m.nom = nom; m.texte = texte; }
  else { m = { id: 'perso-' + Date.now().toString(36), nom, texte }; DB.modeles.push(m); }
  persist();
  crListe(m.id);
  toast('Modèle « ' + nom + ' » enregistré');
}

function _crSupprimerModele() {
  if (!String(_crChoisi).startsWith('perso-') || !confirm('Supprimer ce modèle personnel ?')) return;
  DB.modeles = (DB.modeles || []).filter((m) => m.id !== _crChoisi);
  persist();
  crListe(SJ_MODELES[0].id);
}

function _crCopier() {
  const lettre = _crEl('cr-lettre');
  const secours = () => {
    lettre.focus();
    lettre.select();
    try { document.execCommand('copy'); } catch (e) { /* la sélection reste pour une copie à la main */ }
    toast('Courrier copié');
  };
  try {
    navigator.clipboard.writeText(lettre.value).then(() => toast('Courrier copié'), secours);
  } catch (e) { secours(); }
}

function _crWord() {
  const l = tpsLit();
  if (!l) return;
  const m = _crModele(_crChoisi);
  sjTelecharger(crNomFichier(l.ref || '', m ? m.nom : ''), _crDoc(_crEl('cr-lettre').value), 'application/msword');
}

function _crImprimer() {
  const l = tpsLit();
  if (!l) return;
  sjImprimer('Courrier ' + (l.ref || ''), html`<div class="lettre">${_crEl('cr-lettre').value}</div>`);
}
