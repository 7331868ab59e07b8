// Jours restants et marque d'urgence d'une échéance.
// Publie : sjJours, jxBadge, sjIso, sjDateReelle, sjHeureReelle.

// Jours entiers d'aujourd'hui à la date locale écrite au début de `iso` (AAAA-MM-JJ…) ; NaN sinon.
// Arrondi, car deux minuits locaux sont à 23 ou 25 h d'écart autour d'un changement d'heure.
function sjJours(iso) {
  var p = String(iso === undefined || iso === null ? '' : iso).slice(0, 10).split('-');
  if (p.length !== 3) return NaN;
  var jour = new Date(+p[0], +p[1] - 1, +p[2]);
  var maintenant = new Date();
  var aujourdhui = new Date(maintenant.getFullYear(), maintenant.getMonth(), maintenant.getDate());
  return Math.round((jour - aujourdhui) / 86400000);
}

// Marque d'urgence (fragment html`…`) : passée, aujourd'hui, 1 à 7 j, 8 à 30 j, au-delà ; vide sans date.
function jxBadge(date) {
  if (!date) return '';
  var d = sjJours(date);
  if (isNaN(d)) return '';
  if (d < 0) return html`<span class="jx jx-exp">Expiré</span>`;
  if (d === 0) return html`<span class="jx jx-urgent">Aujourd'hui</span>`;
  var classe = d <= 7 ? 'jx-urgent' : d <= 30 ? 'jx-bientot' : 'jx-ok';
  return html`<span class="jx ${classe}" title="Dans ${d} jour${d > 1 ? 's' : ''}">dans ${d}\u00a0j</span>`;
}

// La date locale de `d` en AAAA-MM-JJ.
function sjIso(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

// Vrai pour une date du calendrier écrite AAAA-MM-JJ, suivie ou non d'une heure ISO (T10:00, secondes,
// fuseau) : le 30 février ou « mars 2026 » ne le sont pas. Une date venue d'un fichier n'est gardée
// que si elle passe ici.
function sjDateReelle(v) {
  if (typeof v !== 'string') return false;
  var m = /^(\d{4})-(\d{2})-(\d{2})(T([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d{1,9})?)?(Z|[+-]([01]\d|2[0-3]):[0-5]\d)?)?$/.exec(v);
  if (!m) return false;
  var a = +m[1], mo = +m[2], j = +m[3];
  if (mo < 1 || mo > 12 || j < 1) return false;
  return j <= new Date(Date.UTC(a, mo, 0)).getUTCDate();
}

// Vrai pour une heure HH:MM (secondes permises), celle du champ d'heure d'audience.
function sjHeureReelle(v) {
  return typeof v === 'string' && /^([01]\d|2[0-3]):[0-5]\d(:[0-5]\d)?$/.test(v);
}
