// Urgences : les deux cartes « prochaine échéance » de l'accueil et le bandeau quotidien d'un profil.
// Publie : renderUrgences, checkNotifs.
// Attend : DB, goPage, openTimeline, sjAuDemarrage, sjSuivi, tbAlertesJour, tbMorceauxHtml, tbProchaines.
'use strict';
const { _tbJJMMAAAA } = sjSuivi;

function _tbCarteUrgence(etiquette, p, titre, sous, vide) {
  if (!p) return html`<div class="urg-card"><div class="urg-lbl">${etiquette}</div><div class="urg-vide">${vide}</div></div>`;
  const niveau = p.d <= 7 ? 'urgent' : p.d <= 30 ? 'warn' : '';
  const badge = p.d <= 7 ? 'jx-urgent' : p.d <= 30 ? 'jx-bientot' : 'jx-ok';
  return html`<div class="urg-card ${niveau}" role="button" tabindex="0"><div class="urg-txt"><div class="urg-lbl">${etiquette}</div><div class="urg-titre">${
    titre}</div><div class="urg-sous">${sous}</div></div><span class="jx ${badge}">J-${p.d}</span></div>`;
}

function renderUrgences() {
  const el = document.getElementById('dash-urgences');
  if (!el) return;
  const p = tbProchaines(window.DB, new Date());
  el.innerHTML = html`${_tbCarteUrgence('Prochaine audience', p.aud, p.aud && (p.aud.l.ref || '') + ' — ' + (p.aud.l.obj || ''),
    p.aud && (p.aud.l.adv || '') + ' · ' + _tbJJMMAAAA(p.aud.l.aud), 'Aucune audience planifiée')}${
    _tbCarteUrgence('Prochaine échéance contrat', p.fin, p.fin && (p.fin.c.titre || ''),
      p.fin && (p.fin.c.partie || '') + ' · ' + _tbJJMMAAAA(p.fin.c.fin), 'Aucune échéance imminente')}`;
  const cartes = el.querySelectorAll('.urg-card[role="button"]');
  let k = 0;
  if (p.aud) {
    const i = p.aud.i;
    cartes[k++].addEventListener('click', () => {
      goPage('litiges');
      setTimeout(() => { openTimeline(i); }, 120);
    });
  }
  if (p.fin) cartes[k].addEventListener('click', () => { goPage('contrats'); });
}

// Bandeau « Alertes du jour » du profil ouvert ; montré seulement s'il a au moins une ligne.
function checkNotifs() {
  const lignes = tbAlertesJour(window.DB, new Date());
  if (!lignes.length) return;
  const liste = document.getElementById('notif-list');
  const bandeau = document.getElementById('notif-banner');
  if (!liste || !bandeau) return;
  liste.innerHTML = html`${lignes.map(m => html`<li>${sjSuivi._TB_ICONES.eclair} <span>${tbMorceauxHtml(m)}</span></li>`)}`;
  bandeau.classList.add('show');
  _tbBandeauPlacer();
}

// Le bandeau ne couvre jamais les onglets de la suite (posé sur eux, il cachait le passage aux autres
// outils) : à côté d'eux quand la place le permet, sinon dessous ; quand la page les a fait défiler,
// il reprend toute la largeur en haut de la fenêtre.
const TB_BANDEAU_LARGEUR_MIN = 360;
function _tbBandeauPlacer() {
  const bandeau = document.getElementById('notif-banner');
  if (!bandeau || !bandeau.classList.contains('show')) return;
  const onglets = document.querySelector('.dil-outils [data-ordalis-outils]');
  const r = onglets ? onglets.getBoundingClientRect() : null;
  let haut = 0, droite = 0;
  if (r && r.width && r.bottom > 0) {
    const gauche = bandeau.getBoundingClientRect().left;
    if (r.left - gauche >= TB_BANDEAU_LARGEUR_MIN) {
      droite = Math.round(document.documentElement.clientWidth - r.left + 12);
    }
    else haut = Math.round(r.bottom);
  }
  bandeau.style.setProperty('--notif-haut', haut + 'px');
  bandeau.style.setProperty('--notif-droite', droite + 'px');
}
sjAuDemarrage(function () {
  window.addEventListener('scroll', _tbBandeauPlacer, { passive: true });
  window.addEventListener('resize', _tbBandeauPlacer);

  document.addEventListener('click', ev => {
    if (!ev.target.closest || !ev.target.closest('#notif-close-btn')) return;
    const bandeau = document.getElementById('notif-banner');
    if (bandeau) bandeau.classList.remove('show');
  });
});
