// Alertes de l'accueil : la liste, le deuxième encadré « Alertes du jour », le compteur, et la fenêtre
// de détail d'une ligne. Rien n'est stocké : tout est recalculé à chaque rendu.
// Publie : tbPopAlerte.
// Attend : DB, fmPopShow, sjMontantLu, sjMontantTexte, sjNivLabel, sjSuivi, tbAlertesBoite, tbAlertesListe,
// tbEcart, tbMorceauxHtml.
'use strict';
const { _tbJJMMAAAA, _tbListes } = sjSuivi;

function _tbAlertesDash() {
  const t = new Date();
  const liste = tbAlertesListe(window.DB, t);
  const el = document.getElementById('dash-alerts');
  if (el) {
    el.innerHTML = liste.length ? html`${liste.map(a => html`<div class="al ${a.cls}" role="button" tabindex="0" data-type="${a.type}" data-i="${a.i}">${
      a.cls === 'al-r' ? sjSuivi._TB_ICONES.alerte : sjSuivi._TB_ICONES.horloge} <span>${tbMorceauxHtml(a.morceaux)}</span></div>`)}`
      : '<div class="empty empty-centre">Aucune alerte pour le moment</div>';
  }
  const boite = tbAlertesBoite(window.DB, t);
  const enc = document.getElementById('smart-banner');
  const items = document.getElementById('smart-banner-items');
  if (items) items.innerHTML = html`${boite.map(m => html`<li>${tbMorceauxHtml(m)}</li>`)}`;
  if (enc) enc.hidden = !boite.length;
  const n = liste.length + boite.length;
  const compteur = document.getElementById('alerts-count');
  if (compteur) { compteur.textContent = String(n); compteur.hidden = !n; }
}

// Contenu de la fenêtre d'une ligne d'alerte (type « lit » ou « ctr », index dans son registre).
function tbPopAlerte(type, i, db, t) {
  const b = _tbListes(db || window.DB);
  t = t || new Date();
  const L = (l, v, c) => ({ l, v: String(v == null || v === '' ? '—' : v), c: c || '' });
  if (type === 'lit') {
    const x = b.lit[i];
    if (!x) return null;
    return { icone: 'alerte', titre: 'Litige critique', lignes: [
      L('Référence', x.ref, 'c-gold'), L('Objet', x.obj), L('Adversaire', x.adv), L('Juridiction', x.jur),
      L('Niveau', sjNivLabel(x.niv), 'c-red'),
      L('Risque', sjMontantTexte(sjMontantLu(x.risque)), 'c-red'), L('Audience', x.aud ? _tbJJMMAAAA(x.aud) : ''),
    ], actions: [{ label: 'Ouvrir le dossier', fn: "goPage('litiges');openTimeline(" + Number(i) + ')' }] };
  }
  if (type === 'ctr') {
    const c = b.ctr[i];
    if (!c) return null;
    const d = tbEcart(c.fin, t);
    return { icone: 'horloge', titre: 'Échéance contrat', lignes: [
      L('Référence', c.ref, 'c-gold'), L('Titre', c.titre), L('Type', c.type), L('Partie', c.partie),
      L('Fin', c.fin ? _tbJJMMAAAA(c.fin) : '', 'c-red'),
      L('Jours restants', isNaN(d) ? '' : d + ' j', isNaN(d) ? '' : (d <= 7 ? 'c-red' : 'c-warn')), L('Statut', c.stat),
    ], actions: [{ label: 'Voir le contrat', fn: "goPage('contrats')" }] };
  }
  return null;
}

// La ligne porte le registre et l'index de sa fiche : deux titres égaux n'ouvrent pas la même.
function _tbPopAlerte(ligne) {
  const p = tbPopAlerte(ligne.dataset.type, +ligne.dataset.i);
  if (!p) return;
  fmPopShow(ligne, html`${sjSuivi._TB_ICONES[p.icone]} ${p.titre}`, p.lignes, p.actions);
}

Object.assign(sjSuivi, { _tbAlertesDash, _tbPopAlerte });
