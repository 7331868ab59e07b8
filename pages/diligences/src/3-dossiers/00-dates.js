// Jours restants et marque d'urgence d'une échéance.
// Publie : sjJours, jxBadge, sjIso.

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

// Marque d'urgence (balisage) : passée, aujourd'hui, 1 à 7 j, 8 à 30 j, au-delà ; vide sans date.
function jxBadge(date) {
  if (!date) return '';
  var d = sjJours(date);
  if (isNaN(d)) return '';
  if (d < 0) return '<span class="jx jx-exp">Expiré</span>';
  if (d === 0) return '<span class="jx jx-urgent">Aujourd\'hui</span>';
  var classe = d <= 7 ? 'jx-urgent' : d <= 30 ? 'jx-bientot' : 'jx-ok';
  return '<span class="jx ' + classe + '" title="Dans ' + d + ' jour' + (d > 1 ? 's' : '') + '">dans ' + d + '\u00a0j</span>';
}

// La date locale de `d` en AAAA-MM-JJ.
function sjIso(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}
