// Journal des modifications du profil ouvert (les enregistrements des dernières 24 heures).
// Publie : logActivity, updateActivityBadge. Inscrit après chaque enregistrement réussi
// (sjApresEnregistrement) une entrée « Modif. <page> », et à l'ouverture ou la fermeture d'un profil
// (sjAuChangementDeProfil) la lecture de son journal.
// Attend : pfDataKey, sjApresEnregistrement, sjAuChangementDeProfil, sjProfils, sjRead.
'use strict';

const _SJ_ACT_DUREE = 86400000;
const _SJ_ACT_MAX = 100;

function _sjActLu(cle) {
  const lu = sjRead(cle, []);
  return Array.isArray(lu) ? lu : [];
}

// Au chargement, aucun profil n'est ouvert : la lecture vient de l'ancienne clé ; l'ouverture d'un
// profil la remplace par son journal, sa fermeture la vide.
let _actLog = _sjActLu(pfDataKey('sj1-act'));
sjAuChangementDeProfil(function (pid) { _actLog = pid ? _sjActLu('sjp-' + pid + '-act') : []; });

// Les entrées de moins de 24 heures à l'instant donné.
function _sjActRecentes(liste, maintenant) {
  return (Array.isArray(liste) ? liste : []).filter(function (e) {
    return e && typeof e.t === 'number' && maintenant - e.t < _SJ_ACT_DUREE;
  });
}

// logActivity(libelle) : une entrée de plus ; la liste garde les dernières 24 heures, 100 entrées au plus.
function logActivity(label) {
  const maintenant = Date.now();
  let liste = _sjActRecentes(_actLog, maintenant);
  liste.push({ t: maintenant, l: String(label) });
  if (liste.length > _SJ_ACT_MAX) liste = liste.slice(-_SJ_ACT_MAX);
  _actLog = liste;
  if (sjProfils._pfActive) {
    try { localStorage.setItem(pfDataKey('sj1-act'), JSON.stringify(_actLog)); } catch (e) { /* sans gravité */ }
  }
  updateActivityBadge();
}

function _sjHeureMinute(t) {
  return new Date(t).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' });
}

// updateActivityBadge() : le nombre de modifications du jour, quand la page a ce badge.
function updateActivityBadge() {
  const badge = typeof document !== 'undefined' ? document.getElementById('activity-badge') : null;
  if (!badge) return;
  const recentes = _sjActRecentes(_actLog, Date.now());
  badge.innerHTML = html`<span class="ab-dot"></span>${recentes.length} modif. aujourd'hui`;
  badge.title = recentes.slice(-5).reverse().map(function (e) {
    return _sjHeureMinute(e.t) + ' — ' + e.l;
  }).join('\n');
}

// Le nom de la page montrée (l'id de la section sans « page- »).
function _sjPageCourante() {
  const p = typeof document !== 'undefined' ? document.querySelector('.page.active') : null;
  return p && p.id ? String(p.id).replace(/^page-/, '') : '';
}

sjApresEnregistrement(function () { logActivity('Modif. ' + _sjPageCourante()); });

