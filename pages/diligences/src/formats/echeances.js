// Jours restants et marque d'urgence d'une échéance.
// Publie : sjJours, jxBadge.
// Attend : sjEcartJours.
'use strict';

// Jours entiers d'aujourd'hui à la date locale écrite au début de `iso` (AAAA-MM-JJ…) ; NaN sinon.
function sjJours(iso) { return sjEcartJours(iso === undefined || iso === null ? '' : String(iso), new Date()); }

// Marque d'urgence (fragment html`…`) : passée, aujourd'hui, 1 à 7 j, 8 à 30 j, au-delà ; vide sans date.
function jxBadge(date) {
  if (!date) return '';
  const d = sjJours(date);
  if (isNaN(d)) return '';
  if (d < 0) return html`<span class="jx jx-exp">Expiré</span>`;
  if (d === 0) return html`<span class="jx jx-urgent">Aujourd'hui</span>`;
  const classe = d <= 7 ? 'jx-urgent' : d <= 30 ? 'jx-bientot' : 'jx-ok';
  return html`<span class="jx ${classe}" title="Dans ${d} jour${d > 1 ? 's' : ''}">dans ${d}\u00a0j</span>`;
}
